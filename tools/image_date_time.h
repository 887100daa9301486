#pragma once
// The date and time of a picture for captions: the camera's own "DateTime" entry when
// the file has one (in the block's form, such as "2001:05:12 14:03:22"), else the file's
// modification time in the system's date and time formats.
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace lumora::tools {

// "" when the file cannot be found.
QString GetImageDateTime(const QString& path, const QLocale& locale = QLocale::system());

// A moment in the locale's short date format and its time format with seconds, without
// a time zone.
QString DateTimeText(const QDateTime& moment, const QLocale& locale);

}  // namespace lumora::tools
