/*
 * Draws a thumbnail sheet's texts onto its pixels through a canvas painter: each file name is
 * clipped to its own cell's name area, and then the title and footer lines are centred across the
 * sheet. SheetFont turns points into pixel sizes at 96 dpi, so measuring and drawing use the same
 * font. LineBandHeight gives the rows a title or footer band takes. DrawSheetTexts paints the
 * names first and turns clipping off before the two lines.
 */
#include "thumbnails/sheet_texts.h"

#include <QFontMetrics>
#include <QPainter>

#include "imaging/widgets/pg_canvas.h"
#include "thumbnails/thumbnails_texts.h"

namespace lumora::thumbnails {
namespace {

// At SheetFont's rounding 8 points become (768 + 36) / 72 = 11 pixels.
constexpr int kNamePoints = 8;
constexpr int kTitleTop = 20;
constexpr int kFooterGap = 10;

// Text whose top-left corner is at (x, top), as the sheet's places are given.
void DrawAt(QPainter& painter, int x, int top, const QString& text) {
  // drawText places text by its baseline, so adding the ascent makes `top` the text's top edge.
  painter.drawText(x, top + painter.fontMetrics().ascent(), text);
}

void DrawLine(QPainter& painter, const TSheetLine& line, std::int64_t sheetWidth, int top) {
  if (!line.Include) return;
  painter.setFont(SheetFont(line.Face, line.PointSize));
  painter.setPen(line.Color);
  const int width = painter.fontMetrics().horizontalAdvance(line.Text);
  // A line wider than the sheet is replaced by the too-long text at the left edge. Otherwise it is
  // centred: a 300-pixel line on a 1000-pixel sheet starts at 350.
  if (width > sheetWidth) DrawAt(painter, 0, top, texts::kTextTooLong);
  else DrawAt(painter, int((sheetWidth - width) / 2), top, line.Text);
}

}  // namespace

QFont SheetFont(const QString& face, int pointSize) {
  // An empty face keeps QFont's default family. Adding 36, half of 72, rounds to the nearest
  // pixel: 12 points give 1188 / 72 = 16. The floor of 1 turns a size of 0 or less into 1 pixel.
  QFont font = face.isEmpty() ? QFont() : QFont(face);
  // Points to pixels as a 96-dpi canvas rounds them.
  font.setPixelSize(std::max(1, (pointSize * 96 + 36) / 72));
  return font;
}

int LineBandHeight(const TSheetLine& line) {
  if (!line.Include) return 0;
  // The band is 1.4 times the font's line height, truncated: a height of 13 gives 18 rows.
  return int(1.4 * QFontMetrics(SheetFont(line.Face, line.PointSize)).height());
}

void DrawSheetTexts(TPixelGraphic& sheet, const thumbs::TSheetLayout& layout, const thumbs::TSheetOptions& options,
                    const TSheetTexts& texts) {
  TPGCanvas canvas(sheet);
  QPainter* painter = canvas.Painter();
  // Without a painter nothing is drawn and the canvas is not flushed.
  if (!painter) return;
  painter->setRenderHint(QPainter::TextAntialiasing);
  if (texts.IncludeFilenames) {
    painter->setFont(SheetFont(QStringLiteral("Arial"), kNamePoints));
    painter->setPen(texts.NameColor);
    for (int k = 0; k < texts.Names.size(); ++k) {
      const thumbs::TSheetRect cell = thumbs::CellOf(k, options, layout);
      const thumbs::TSheetRect clip = thumbs::NameClip(cell, options);
      const int width = painter->fontMetrics().horizontalAdvance(texts.Names[k]);
      // Each name gets its own clip, so a long name cannot spill into the neighbouring cells. Its
      // width is measured first so NameLeft can place it within the cell.
      painter->setClipRect(QRect(clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top));
      DrawAt(*painter, thumbs::NameLeft(cell, width, options), clip.Top, texts.Names[k]);
    }
    // Clipping goes off before the title and footer, which span the whole sheet rather than a
    // cell.
    painter->setClipping(false);
  }
  DrawLine(*painter, texts.Title, layout.Width, kTitleTop);
  // The footer's top sits its band height plus 10 rows above the sheet's bottom edge.
  DrawLine(*painter, texts.Footer, layout.Width, int(layout.Height) - layout.FooterHeight - kFooterGap);
  canvas.Flush();
}

}  // namespace lumora::thumbnails
