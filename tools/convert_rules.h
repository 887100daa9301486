#pragma once
// The converter and rename windows' decisions as plain functions, tested without a display.
#include <QString>

namespace lumora::tools {

// The converter's title: the start-up text until "Maintain Original Size" is first switched.
QString ConverterTitle(bool switched, bool maintainOriginalSize);

// The target extension of a format list entry: its first three letters in lower case.
QString FormatExtension(int index);
inline constexpr int kJpegFormatIndex = 1;
inline constexpr int kGifFormatIndex = 5;

// The places of the two viewers and the first status panel for a window width: each
// viewer half − 6 wide, the right one from half − 8, the panel half − 3 (half = width div 2).
struct TConverterLayout {
  int leftWidth = 0;
  int rightLeft = 0;
  int rightWidth = 0;
  int firstPanelWidth = 0;
};
TConverterLayout ConverterLayout(int windowWidth);

// A file as the status panels show it: path, a space and its size in whole "K" plus one.
QString SizedPathText(const QString& path, qint64 bytes);
// "97X129".
QString DisplaySizeText(int width, int height);

// Whether the file name's extension (with its full stop, upper-cased) is one of the image
// types the windows take from drops: .JPG .GIF .BMP .ICO .TIF .PNG .PCX .TGA .WMF.
bool IsDroppableImageName(const QString& path);

}  // namespace lumora::tools
