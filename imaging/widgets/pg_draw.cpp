/*
 * Builds QImage views over a picture's bottom-up pixel block and uses them to draw, print and
 * convert the picture. PixelBlockView is the common base. ToQImage copies it and mirrors it
 * top-down. DrawPixelGraphic hands it to DrawBlockView, which undoes the bottom-up order with a
 * vertical flip in the painter's transform. PrintPixelGraphic lays out the page rectangle and then
 * draws through DrawPixelGraphic. The reverse direction copies a converted QImage's rows into a
 * freshly allocated picture.
 */
#include "imaging/widgets/pg_draw.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTransform>

#include <cstring>

#include "imaging/core/packed_rows.h"

namespace lumora {

// The result has exactly as many entries as the picture's own colour table, in the same order.
QList<QRgb> QtColorTable(const TPixelGraphic& image) {
  QList<QRgb> table;
  for (TColor c : image.ColorTable()) table.push_back(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
  return table;
}

QImage PixelBlockView(const TPixelGraphic& image) {
  if (image.GetEmpty()) return {};
  // Pending drawing is flushed first so that the view's bytes include it.
  image.FlushPendingDrawing();
  const int w = image.Width(), h = image.Height(), stride = image.RowStride();
  const uchar* block = image.PixelBlock();
  switch (image.BitCount()) {
    case 24:
      // This QImage constructor wraps the block without copying, so the view is only valid while
      // the picture's pixel memory stays as it is.
      return QImage(block, w, h, stride, QImage::Format_BGR888);
    case 8: {
      QImage view(block, w, h, stride, QImage::Format_Indexed8);
      view.setColorTable(QtColorTable(image));
      return view;
    }
    case 1: {
      QImage view(block, w, h, stride, QImage::Format_Mono);
      view.setColorTable(QtColorTable(image));
      return view;
    }
    // Every bit count other than 24, 8 and 1 lands here and is unpacked into an owning copy.
    default: {  // 4 bits: an 8-bit copy in the same bottom-up order
      QImage copy(w, h, QImage::Format_Indexed8);
      if (copy.isNull()) return {};
      for (int r = 0; r < h; ++r) {
        // The offset is computed in 64 bits: a stride of 40000 at row 60000 already exceeds the
        // int range.
        const uchar* src = block + std::int64_t(stride) * r;
        uchar* dst = copy.scanLine(r);
        for (int x = 0; x < w; ++x) dst[x] = uchar(GetPackedIndex<4>(src, x));
      }
      QList<QRgb> table = QtColorTable(image);
      // Padding to 256 entries with entry 0 gives every possible index byte a colour; an empty
      // table pads with black.
      table.resize(256, table.isEmpty() ? qRgb(0, 0, 0) : table[0]);
      copy.setColorTable(table);
      return copy;
    }
  }
}

QImage ToQImage(const TPixelGraphic& image) {
  const QImage view = PixelBlockView(image);
  if (view.isNull()) return {};
  // Converting to RGB32 detaches the result from the block, and the vertical mirror turns the
  // bottom-up rows top-down.
  return view.convertToFormat(QImage::Format_RGB32).mirrored(false, true);
}

namespace {

// Copies the rows of a QImage whose pixel bytes are laid out as the picture's (BGR888 for
// 24 bits, Indexed8 for 8) into it.
void CopyRows(TPixelGraphic& picture, const QImage& image) {
  // Only the pixel bytes of each row are copied and row padding is skipped: 10 pixels in BGR888
  // give 30 bytes, and in Indexed8 10 bytes.
  const size_t used = size_t(image.width()) * size_t(image.depth() / 8);
  for (int y = 0; y < image.height(); ++y) std::memcpy(picture.ScanLine(y), image.constScanLine(y), used);
}

}  // namespace

void TrueColorFromQImage(TPixelGraphic& picture, const QImage& image) {
  // Any source format is converted by Qt's rules before the bytes are copied.
  const QImage rows = image.convertToFormat(QImage::Format_BGR888);
  picture.Allocate(rows.width(), rows.height(), 3);
  CopyRows(picture, rows);
}

void IndexedFromQImage(TPixelGraphic& picture, const QImage& image) {
  const QImage rows = image.convertToFormat(QImage::Format_Indexed8);
  const QList<QRgb> table = rows.colorTable();
  picture.Allocate(rows.width(), rows.height(), 2);
  // The palette always gets 256 entries, however short the converted image's table is.
  picture.SetPaletteCount(256);
  // Entries the table lacks are black, as no index of the image uses them.
  for (int i = 0; i < 256; ++i) {
    const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
    picture.SetPaletteColor(i, RGBColor(qRed(c), qGreen(c), qBlue(c)));
  }
  CopyRows(picture, rows);
}

void DrawBlockView(QPainter& painter, const QRectF& target, const QImage& view, const QRectF& source,
                   bool mirrorHorizontal, bool mirrorVertical) {
  if (view.isNull() || target.isEmpty() || source.isEmpty()) return;
  // The view is upside down: its row r is image row Height - 1 - r.
  QRectF src = source;
  // The source rectangle is given in top-down rows and is moved onto the bottom-up view: with a
  // view height of 100 and a source of top 10 and height 20 (bottom 30), the new top is 70.
  src.moveTop(view.height() - source.bottom());
  // No requested mirror means the view must be flipped; a requested vertical mirror cancels the
  // flip that the bottom-up order needs.
  const bool flipV = !mirrorVertical;
  painter.save();
  QTransform t;
  // Translating to the far edge and then scaling by -1 maps the local rectangle from 0 to the
  // width onto the target in reverse.
  t.translate(mirrorHorizontal ? target.right() : target.left(), flipV ? target.bottom() : target.top());
  t.scale(mirrorHorizontal ? -1 : 1, flipV ? -1 : 1);
  // With combine set, the flip is added to the painter's existing transform, so any scaling or
  // translation set by the caller still applies.
  painter.setTransform(t, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // The target is given in the local, flipped coordinates starting at the origin.
  painter.drawImage(QRectF(0, 0, target.width(), target.height()), view, src);
  painter.restore();
}

void DrawPixelGraphic(QPainter& painter, const QRectF& rect, const TPixelGraphic& image) {
  if (image.GetEmpty()) return;
  const QImage view = PixelBlockView(image);
  // The whole picture is the source, with no mirroring beyond the flip of the block.
  DrawBlockView(painter, rect, view, QRectF(0, 0, image.Width(), image.Height()));
}

bool PrintPixelGraphic(const TPixelGraphic& image, QPrinter& printer, bool showDialog, bool autoOrient,
                       QWidget* owner, const QString& applicationTitle) {
  // A picture with no pixels prints nothing and shows no dialog.
  if (image.Width() <= 0 || image.Height() <= 0) return false;
  if (showDialog) {
    QPrintDialog dialog(&printer, owner);
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  // The guard below restores the saved orientation on every return from here on, including the one
  // when begin fails.
  const QPageLayout::Orientation saved = printer.pageLayout().orientation();
  struct RestoreOrientation {
    QPrinter& printer;
    QPageLayout::Orientation orientation;
    ~RestoreOrientation() { printer.setPageOrientation(orientation); }
  } restore{printer, saved};
  // A square picture keeps the current orientation.
  if (autoOrient && image.Width() != image.Height())
    printer.setPageOrientation(image.Height() < image.Width() ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setDocName(QString::fromStdString(PrintDocumentTitle(applicationTitle.toStdString(), image)));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Relative pixel width and height: a pixel is 1/dpiX wide and 1/dpiY high.
  const int aspectX = printer.logicalDpiY(), aspectY = printer.logicalDpiX();
  // The rectangle is computed in the printer's page pixels from its width and height.
  const TPrintRect r =
      ComputePrintRect(image.Width(), image.Height(), printer.width(), printer.height(), aspectX, aspectY);
  DrawPixelGraphic(painter, QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), image);
  // Ending the painter finishes the print job.
  painter.end();
  return true;
}

}  // namespace lumora
