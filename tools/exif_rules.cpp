/*
 * Plain functions behind the EXIF window: they unpack a packed colour, turn a listing's rows into
 * Qt strings in row order, decide whether a new selection refills the window, and format the
 * open-failure message.
 */
#include "tools/exif_rules.h"

#include "formats/exif_readable.h"
#include "formats/exif_reader.h"
#include "tools/tools_texts.h"

namespace lumora::tools {

QColor ExifBackgroundColor() {
  // The low byte is red, the next byte green and the third blue, while the top byte is ignored;
  // for example 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
  const unsigned c = kExifBackgroundColorValue;
  return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

std::vector<std::pair<QString, QString>> ExifRowTexts(const exif::TExifListing& listing) {
  std::vector<std::pair<QString, QString>> rows;
  rows.reserve(listing.Rows.size());
  for (const exif::TExifRow& row : listing.Rows)
    rows.emplace_back(QString::fromStdString(row.Description), QString::fromStdString(row.Value));
  return rows;
}

QStringList ExifReadableTexts(const exif::TExifListing& listing) {
  QStringList texts;
  for (const exif::TExifRow& row : listing.Rows) texts << QString::fromStdString(exif::ReadableValue(row));
  return texts;
}

bool RefillsOnSelection(bool windowVisible, const QString& listedPath, const QString& selectedPath, bool selectedExists) {
  // An empty selection, a missing file or the path already listed leaves the window as it is.
  return windowVisible && !selectedPath.isEmpty() && selectedExists && selectedPath != listedPath;
}

QString OpenFailureText(const QString& path, const QString& reason) { return texts::kCannotOpenFile.arg(path, reason); }

}  // namespace lumora::tools
