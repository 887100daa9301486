/*
 * Builds a picture's caption date. It formats the file's modification time with the locale, then
 * replaces that text with the camera date from the file's EXIF block when the block has one.
 */
#include "tools/image_date_time.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "formats/exif_reader.h"

namespace lumora::tools {

QString DateTimeText(const QDateTime& moment, const QLocale& locale) {
  // The long time format is the one with seconds; its time zone ("t") is left out.
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  // Only a zone pattern at the very end or the very start is removed, together with the spaces
  // around it. A "t" in the middle of the pattern stays.
  timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$"))).remove(QRegularExpression(QStringLiteral("^\\s*t+\\s*")));
  return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(moment.time(), timeFormat);
}

QString GetImageDateTime(const QString& path, const QLocale& locale) {
  const QFileInfo info(path);
  // A missing file gives an empty string before any EXIF reading is tried.
  if (!info.exists()) return QString();
  QString result = DateTimeText(info.lastModified(), locale);
  const auto listing = exif::ReadExifFile(QFile::encodeName(path).toStdString());
  // The camera value replaces the formatted time as it stands, so the locale never applies to it.
  if (const auto camera = exif::ExifDateTime(listing)) result = QString::fromStdString(*camera);
  return result;
}

}  // namespace lumora::tools
