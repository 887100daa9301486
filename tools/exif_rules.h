#pragma once
// The decisions of the "EXIF Data" window as plain functions: its columns and colour,
// the rows of a listing, when a selection change refills it, the text of an open failure.
#include <QColor>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace lumora::exif {
struct TExifListing;
}

namespace lumora::tools {

inline constexpr int kExifDescriptionWidth = 158;
inline constexpr int kExifValueWidth = 400;
inline constexpr int kExifReadableWidth = 220;
// Light yellow: the colour value 15400703 (0x00EAFEFF, blue-green-red from the high byte).
inline constexpr unsigned kExifBackgroundColorValue = 15400703;
QColor ExifBackgroundColor();

// Description and value of each row, in reading order.
std::vector<std::pair<QString, QString>> ExifRowTexts(const exif::TExifListing& listing);
// Each row's value as people read it, in the same order.
QStringList ExifReadableTexts(const exif::TExifListing& listing);

// A change of the main list's selection refills the window when it is visible and the
// newly selected path is another existing file.
bool RefillsOnSelection(bool windowVisible, const QString& listedPath, const QString& selectedPath, bool selectedExists);

// The message for a file that cannot be opened: its path and the platform's reason.
QString OpenFailureText(const QString& path, const QString& reason);

}  // namespace lumora::tools
