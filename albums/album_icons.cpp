/*
 * Supplies the album maker's icons. Rotation cards and some tool-bar pictures are painted by hand
 * onto transparent pixmaps; the rest come from the widget style's standard icons. AlbumIconOf maps
 * a tool-bar command's object name to a TAlbumIcon, and AlbumIcon turns that value into a QIcon,
 * so the two are used as a pair when tool-bar buttons are built.
 */
#include "albums/album_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <utility>

namespace lumora::albums {
namespace {

constexpr int kSize = 16;

// Filling with transparent lets every pixel the painter leaves untouched show the toolbar or list
// behind it.
QPixmap Blank(int size = kSize) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A picture card with a red band along its top edge, turned by quarter turns.
QPixmap TurnedCard(int quarterTurns) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The origin moves to the pixmap's centre before rotating, so the card turns about its middle
  // and stays inside the 16 x 16 square.
  p.translate(kSize / 2.0, kSize / 2.0);
  p.rotate(90.0 * quarterTurns);
  // The 11 x 13 card is centred on the origin, so after a quarter turn it is 13 wide and still
  // fits within 16.
  const QRectF card(-5.5, -6.5, 11, 13);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(200, 225, 250));
  p.drawRect(card);
  p.fillRect(QRectF(card.left(), card.top(), card.width(), 3.5), QColor(200, 30, 30));
  return pixmap;
}

// A bent arrow turning clockwise (or mirrored, counter-clockwise).
QPixmap TurnArrow(bool clockwise) {
  QPixmap pixmap = Blank(20);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // translate(20, 0) followed by scale(-1, 1) maps x to 20 - x, so the same arc and head draw a
  // mirror-image counter-clockwise arrow.
  if (!clockwise) {
    p.translate(20, 0);
    p.scale(-1, 1);
  }
  p.setPen(QPen(QColor(30, 90, 160), 2.2, Qt::SolidLine, Qt::RoundCap));
  // Qt arc angles are in sixteenths of a degree: the arc starts at 200 degrees and sweeps -250,
  // and a negative span runs clockwise.
  p.drawArc(QRectF(3, 4, 13, 13), 200 * 16, -250 * 16);
  QPainterPath head;
  head.moveTo(17.5, 6);
  head.lineTo(12, 3.5);
  head.lineTo(14.5, 10);
  head.closeSubpath();
  p.fillPath(head, QColor(30, 90, 160));
  return pixmap;
}

// Six by six small pictures on a sheet.
QPixmap ContactSheet() {
  QPixmap pixmap = Blank(20);
  QPainter p(&pixmap);
  // The fill is 18 x 16 while drawRect gets 17 x 15, because a one-pixel pen outline covers one
  // pixel more than the rectangle's size.
  p.fillRect(QRect(1, 2, 18, 16), Qt::white);
  p.setPen(QColor(80, 80, 80));
  p.drawRect(QRect(1, 2, 17, 15));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) p.fillRect(QRect(3 + 5 * c, 4 + 4 * r, 4, 3), QColor(70, 130, 200));
  return pixmap;
}

// A framed picture: Frame Setup.
QPixmap Frame() {
  QPixmap pixmap = Blank(20);
  QPainter p(&pixmap);
  p.fillRect(QRect(2, 3, 16, 14), QColor(150, 100, 50));
  p.fillRect(QRect(5, 6, 10, 8), QColor(120, 180, 230));
  p.fillRect(QRect(5, 11, 10, 3), QColor(80, 150, 70));
  return pixmap;
}

}  // namespace

// In C++, % keeps the sign of the dividend, so the double modulo maps any count into 0..3: -1
// gives 3 and 5 gives 1.
QIcon RotationIcon(int quarterTurns) { return QIcon(TurnedCard(((quarterTurns % 4) + 4) % 4)); }

// The static table is built once; names must match exactly and case-sensitively, and any other
// name gives None.
TAlbumIcon AlbumIconOf(const QString& commandName) {
  static const std::pair<const char*, TAlbumIcon> kIcons[] = {
      {"tbPageSetup", TAlbumIcon::PageSetup}, {"tbFrameSetup", TAlbumIcon::FrameSetup},
      {"tbClear", TAlbumIcon::Clear},         {"tbImport", TAlbumIcon::Import},
      {"tbMoveUp", TAlbumIcon::MoveUp},       {"tbMoveDown", TAlbumIcon::MoveDown},
      {"tbRotateCCW", TAlbumIcon::RotateCCW}, {"tbRotateCW", TAlbumIcon::RotateCW},
      {"tbPreview", TAlbumIcon::Preview},     {"tbContactSheet", TAlbumIcon::ContactSheet},
      {"tbWebAlbum", TAlbumIcon::WebAlbum}};
  for (const auto& [name, icon] : kIcons)
    if (commandName == QLatin1String(name)) return icon;
  return TAlbumIcon::None;
}

// style is dereferenced only for the standard-icon cases; None and the hand-drawn icons never
// touch it. The trailing return covers values outside the enum.
QIcon AlbumIcon(TAlbumIcon icon, const QStyle* style) {
  switch (icon) {
    case TAlbumIcon::None: return {};
    case TAlbumIcon::PageSetup: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case TAlbumIcon::FrameSetup: return QIcon(Frame());
    case TAlbumIcon::Clear: return style->standardIcon(QStyle::SP_DialogDiscardButton);
    case TAlbumIcon::Import: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case TAlbumIcon::MoveUp: return style->standardIcon(QStyle::SP_ArrowUp);
    case TAlbumIcon::MoveDown: return style->standardIcon(QStyle::SP_ArrowDown);
    case TAlbumIcon::RotateCCW: return QIcon(TurnArrow(false));
    case TAlbumIcon::RotateCW: return QIcon(TurnArrow(true));
    case TAlbumIcon::Preview: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case TAlbumIcon::ContactSheet: return QIcon(ContactSheet());
    case TAlbumIcon::WebAlbum: return style->standardIcon(QStyle::SP_DriveNetIcon);
  }
  return {};
}

}  // namespace lumora::albums
