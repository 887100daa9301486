#pragma once
// The decisions of the "Image Properties" dialog as plain functions: what is known about
// a file, the rows with their texts, the preview rule and the background's colours.
#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <utility>
#include <vector>

namespace lumora::tools {

// Files from this size on get no preview (6001 KB).
inline constexpr qint64 kPreviewSizeLimit = 6'145'024;
inline constexpr int kPreviewWidth = 105;
inline constexpr int kPreviewHeight = 121;

// What the dialog shows about a file.
struct TFileProps {
  QString Path;
  bool Found = false;      // the file exists: date and size are known
  QDateTime Modified;
  qint64 Size = 0;
  bool Described = false;  // the image library could describe it
  QString Type, SubType, Options, Colors;
  int Width = 0, Height = 0, BitsPerPixel = 0, GraphicCount = 0;
};

// Asks the file system and the image library (the first image of the file).
TFileProps GatherFileProps(const QString& path);

// The modification date in the locale's short date format, then " h:mm AM/PM".
QString FileDateText(const QDateTime& moment, const QLocale& locale);

// Caption and value of every row, in the dialog's order. A file that is not found shows
// no date and no size (rather than those of the file shown before).
std::vector<std::pair<QString, QString>> FilePropRows(const TFileProps& props, const QLocale& locale);

// A preview only of a file the library described, smaller than kPreviewSizeLimit.
bool ShowsPreview(const TFileProps& props);

// Column x of the background of a picture `width` wide: from dark red (140, 0, 0) at the
// left towards black, start + x * (end - start) div width for each channel.
QColor BackgroundColumnColor(int x, int width);

}  // namespace lumora::tools
