/*
 * Plain functions behind the converter window's choices: its title, the extension for a format
 * index, the viewer and panel geometry for a width, and the status and drop-name tests.
 */
#include "tools/convert_rules.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "tools/convert_texts.h"
#include "ui/file_size_text.h"

namespace lumora::tools {

QString ConverterTitle(bool switched, bool maintainOriginalSize) {
  if (!switched) return texts::kConvertTitleAtStart;
  return maintainOriginalSize ? texts::kConvertTitleOriginal : texts::kConvertTitleResize;
}

QString FormatExtension(int index) {
  // An out-of-range index falls back to the first entry, so -1 (an empty combo box) gives "bmp";
  // index 1 gives "JPG - jpeg…" → "jpg".
  if (index < 0 || index >= texts::kConvertFormats.size()) index = 0;
  return texts::kConvertFormats[index].left(3).toLower();
}

TConverterLayout ConverterLayout(int windowWidth) {
  // Width 640: half 320, left 314, right starts at 312 and is 314 wide, panel 317.
  const int half = windowWidth / 2;
  return {std::max(0, half - 6), half - 8, std::max(0, half - 6), std::max(0, half - 3)};
}

QString SizedPathText(const QString& path, qint64 bytes) { return path + QLatin1Char(' ') + ui::FileSizeText(bytes); }

QString DisplaySizeText(int width, int height) { return QString::number(width) + 'X' + QString::number(height); }

bool IsDroppableImageName(const QString& path) {
  static const QStringList kTypes = {".JPG", ".GIF", ".BMP", ".ICO", ".TIF", ".PNG", ".PCX", ".TGA", ".WMF"};
  const QString name = QFileInfo(path).fileName();
  // The last full stop is used, so "a.tar.png" checks ".png"; a name without one is refused.
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && kTypes.contains(name.mid(dot).toUpper());
}

}  // namespace lumora::tools
