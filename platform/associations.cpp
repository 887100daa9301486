/*
 * Registers the program as the user's handler of picture types. File-type names map to MIME types
 * through a fixed table. AssociateFileTypes reads the old desktop entry to keep the types it
 * listed and rewrites it with those plus the new ones. It then makes the program the default for
 * the new types in mimeapps.list, writing that file only when its text changes. Reads refuse
 * directories and oversized files, so neither file is replaced when its present content could not
 * be read, and each failure comes back as a message naming the path.
 */
#include "platform/associations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <exception>
#include <string>
#include <vector>

#include "formats/desktop_entry.h"
#include "formats/mimeapps_list.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace lumora::platform {
namespace {

struct TTypeMimes {
  const char* fileType;
  std::vector<const char*> mimes;
};

const TTypeMimes kTypeMimes[] = {
    {"JPG", {"image/jpeg", "image/pjpeg"}},
    {"GIF", {"image/gif"}},
    {"BMP", {"image/bmp", "image/x-bmp"}},
    {"ICO", {"image/vnd.microsoft.icon", "image/x-icon"}},
    {"WMF", {"image/wmf", "image/x-wmf"}},
    {"AVI", {"video/x-msvideo", "video/avi"}},
    {"PCX", {"image/vnd.zbrush.pcx", "image/x-pcx"}},
    {"PNG", {"image/png"}},
    {"TGA", {"image/x-tga", "image/x-targa"}},
    {"TIF", {"image/tiff"}},
};

QString CannotWrite(const QString& path) {
  return QStringLiteral("Cannot write %1, the user account may not have the required rights to write it.").arg(path);
}

// The file's bytes; nothing when it is there but cannot be read or is too large to be
// the file it should be. A missing file reads as empty.
std::optional<QByteArray> ReadSmallFile(const QString& path, qint64 limit) {
  const QFileInfo info(path);
  // A missing file counts as empty, so a first registration starts from no listed types and an
  // empty defaults list.
  if (!info.exists()) return QByteArray();
  // A directory or a file over the limit counts as unreadable; the caller then reports it cannot
  // be written instead of replacing it.
  if (!info.isFile() || info.size() > limit) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

bool WriteWhole(const QString& path, const std::string& text) {
  // Makes any missing parent folders, such as an absent applications folder on a first run.
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  try {
    // Write failures arrive as exceptions and become false here.
    WriteFileSafely(QFile::encodeName(path).toStdString(), [&](TStream& out) { out.Write(text.data(), text.size()); });
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The types an earlier entry of ours listed.
QStringList ListedMimeTypes(const QByteArray& entry) {
  // Only the first MimeType= line counts; for example "MimeType=image/png;image/gif;" gives two
  // types, the trailing empty part being dropped.
  for (const QByteArray& line : entry.split('\n'))
    if (line.startsWith("MimeType="))
      return QString::fromUtf8(line.mid(int(qstrlen("MimeType="))))
          .trimmed()
          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
  return {};
}

}  // namespace

QStringList MimeTypesOfFileType(const QString& fileType) {
  for (const TTypeMimes& type : kTypeMimes) {
    // The match is case-sensitive, so "jpg" finds nothing.
    if (fileType != QLatin1String(type.fileType)) continue;
    QStringList mimes;
    for (const char* mime : type.mimes) mimes << QString::fromLatin1(mime);
    return mimes;
  }
  return {};
}

QString DesktopEntryPath() { return DataHome() + QStringLiteral("/applications/") + QLatin1String(kDesktopId); }
QString MimeAppsListPath() { return ConfigHome() + QStringLiteral("/mimeapps.list"); }

std::optional<QString> AssociateFileTypes(const QStringList& fileTypes, const QString& program) {
  QStringList mimes;
  for (const QString& type : fileTypes) mimes << MimeTypesOfFileType(type);
  // When none of the names is known, nothing is written and the call reports success.
  if (mimes.isEmpty()) return std::nullopt;

  const QString entryPath = DesktopEntryPath();
  // The old entry may be at most 1 MiB (1 << 20 bytes).
  const std::optional<QByteArray> oldEntry = ReadSmallFile(entryPath, 1 << 20);
  if (!oldEntry) return CannotWrite(entryPath);
  QStringList listed = ListedMimeTypes(*oldEntry);
  // Types listed before keep their order; new ones are appended once each.
  for (const QString& mime : mimes)
    if (!listed.contains(mime)) listed << mime;
  desktop_entry::TDesktopEntry entry;
  entry.Name = "Lumora";
  entry.GenericName = "Image Viewer";
  entry.Comment = "View, edit and organise pictures";
  entry.Program = program.toStdString();
  entry.Icon = "lumora";
  for (const QString& mime : listed) entry.MimeTypes.push_back(mime.toStdString());
  if (!WriteWhole(entryPath, desktop_entry::DesktopEntryText(entry))) return CannotWrite(entryPath);

  const QString listPath = MimeAppsListPath();
  const std::optional<QByteArray> oldList = ReadSmallFile(listPath, qint64(mimeapps::kMaxMimeAppsBytes));
  if (!oldList) return CannotWrite(listPath);
  std::vector<std::string> types;
  // Defaults are set only for the types requested now, not for those the entry listed before.
  for (const QString& mime : mimes) types.push_back(mime.toStdString());
  const std::string newList =
      mimeapps::SetDefaults(std::string_view(oldList->constData(), std::size_t(oldList->size())), types, kDesktopId);
  // An unchanged list is not rewritten.
  if (newList != oldList->toStdString() && !WriteWhole(listPath, newList)) return CannotWrite(listPath);

  // Desktops watch these folders too; the cache only makes the change known sooner.
  const QString update = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  // The tool's exit code is ignored, so its failure never fails the registration.
  if (!update.isEmpty()) QProcess::execute(update, {QFileInfo(entryPath).absolutePath()});
  return std::nullopt;
}

}  // namespace lumora::platform
