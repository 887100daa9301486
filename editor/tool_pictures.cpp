/*
 * Draws a few tool-button icons in code. ToolPicture looks a command name up in a fixed table, and
 * PaintedIcon paints the matching shape with QPainter on a transparent 24 by 24 pixmap, which it
 * wraps in a QIcon.
 */
#include "editor/tool_pictures.h"

#include <QPainter>
#include <QPixmap>

namespace lumora::editor {
namespace {

enum class TToolPicture { Pointer, Selector, RotateLeft, RotateRight, RedEye, Capture };

QIcon PaintedIcon(TToolPicture which) {
  QPixmap pixmap(24, 24);
  // The pixmap starts fully transparent, so the corners the shape does not cover show the button
  // behind it.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 40);
  switch (which) {
    case TToolPicture::Pointer: {
      QPolygonF arrow({{7, 3}, {7, 19}, {11, 15}, {14, 21}, {16, 20}, {13, 14}, {18, 14}});
      p.setPen(QPen(ink, 1.2));
      p.setBrush(Qt::white);
      p.drawPolygon(arrow);
      break;
    }
    case TToolPicture::Selector:
      p.setPen(QPen(ink, 1.5, Qt::DashLine));
      p.drawRect(QRectF(3.5, 5.5, 17, 13));
      break;
    case TToolPicture::RotateLeft:
    case TToolPicture::RotateRight: {
      const bool left = which == TToolPicture::RotateLeft;
      p.setPen(QPen(QColor(30, 90, 170), 2.2, Qt::SolidLine, Qt::RoundCap));
      // Qt arc angles are in sixteenths of a degree. Left starts at 30° and sweeps 250°
      // counter-clockwise; right starts at -30° and sweeps -250° clockwise, giving the mirror
      // image.
      p.drawArc(QRectF(4, 5, 16, 16), left ? 30 * 16 : -30 * 16, left ? 250 * 16 : -250 * 16);
      // The two arrow heads mirror each other about x = 12 (3↔21, 10↔14, 4↔20), so each sits on
      // the open end of its own arc.
      QPolygonF head = left ? QPolygonF({{3, 3}, {10, 6}, {4, 11}}) : QPolygonF({{21, 3}, {14, 6}, {20, 11}});
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(30, 90, 170));
      p.drawPolygon(head);
      break;
    }
    case TToolPicture::RedEye:
      p.setPen(QPen(ink, 1.5));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(2, 7, 20, 10));
      p.setBrush(QColor(210, 20, 20));
      p.drawEllipse(QRectF(8, 8, 8, 8));
      break;
    case TToolPicture::Capture:
      p.setPen(QPen(ink, 1.5));
      p.setBrush(QColor(120, 170, 230));
      p.drawRect(QRectF(3, 4, 18, 12));
      // The short vertical line and the wider line under it form a stand beneath the rectangle.
      p.drawLine(QPointF(12, 16), QPointF(12, 19));
      p.drawLine(QPointF(7, 20), QPointF(17, 20));
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

// The match is exact and case-sensitive against the table below. A name that is not listed falls
// through to the default-constructed null icon.
QIcon ToolPicture(const QString& commandName) {
  static const struct {
    const char* Name;
    TToolPicture Picture;
  } kPictures[] = {{"tbPointer", TToolPicture::Pointer},       {"tbSelector", TToolPicture::Selector},
                   {"tbRotateLeft", TToolPicture::RotateLeft}, {"tbRotateRight", TToolPicture::RotateRight},
                   {"tbRedEye", TToolPicture::RedEye},         {"tbScreenCapture", TToolPicture::Capture}};
  for (const auto& p : kPictures)
    if (commandName == QLatin1String(p.Name)) return PaintedIcon(p.Picture);
  return {};
}

}  // namespace lumora::editor
