#pragma once
// The user-visible texts of the small tool windows (EXIF data, image properties, GIF
// transparency selector), in one place for the code and the tests.
#include <QString>
#include <QStringList>

namespace lumora::tools::texts {

inline const QString kExifTitle = QStringLiteral("EXIF Data");
inline const QString kExifDescription = QStringLiteral("Description");
inline const QString kExifValue = QStringLiteral("Value");
inline const QString kExifReadable = QStringLiteral("Readable");
inline const QString kExifTitleOfFile = QStringLiteral("EXIF Data - %1");
inline const QString kExifPosition = QStringLiteral("GPS position: %1");
inline const QString kExifShowOnMap = QStringLiteral("Show on &Map");
// The platform's reason follows.
inline const QString kCannotOpenFile = QStringLiteral("Cannot open file \"%1\". %2");

inline const QString kFilePropTitle = QStringLiteral("Image Properties");
inline const QString kOK = QStringLiteral("OK");
inline const QStringList kFilePropCaptions = {
    QStringLiteral("FileName"), QStringLiteral("File Date"), QStringLiteral("File Size"),
    QStringLiteral("Type"),     QStringLiteral("SubType"),   QStringLiteral("Options"),
    QStringLiteral("Width"),    QStringLiteral("Height"),    QStringLiteral("Colors"),
    QStringLiteral("BitsPerPixel"), QStringLiteral("GraphicCount")};

inline const QString kGifTransTitle = QStringLiteral("GIF Transparency Selector");
inline const QString kGifTransPrompt = QStringLiteral("Click on the color you want to be transparent...");

}  // namespace lumora::tools::texts
