#pragma once
// The texts of a thumbnail sheet: the file names under their cells (Arial 8, clipped to
// the cell and half the gaps beside it), the title at the top and the footer at the
// bottom, drawn with the fonts of this desktop on the sheet's pixels.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include "thumbnails/engine/thumbnail_sheet.h"

namespace lumora::thumbnails {

struct TSheetLine {
  bool Include = false;
  QString Text;
  QString Face;  // "" : the desktop's default face
  int PointSize = 8;
  QColor Color = Qt::black;
};

// A font of `pointSize` points on a 96-dpi canvas (8 points: 11 pixels).
QFont SheetFont(const QString& face, int pointSize);
// The rows a title or footer takes: the integer part of 1.4 x the height of "X" (0 when
// not included).
int LineBandHeight(const TSheetLine& line);

struct TSheetTexts {
  bool IncludeFilenames = true;
  QColor NameColor = Qt::black;
  QStringList Names;  // one per cell, in order
  TSheetLine Title, Footer;
};

// Draws the names, the title (or "Text Too Long" when it is wider than the sheet) and the
// footer at their places.
void DrawSheetTexts(TPixelGraphic& sheet, const thumbs::TSheetLayout& layout, const thumbs::TSheetOptions& options,
                    const TSheetTexts& texts);

}  // namespace lumora::thumbnails
