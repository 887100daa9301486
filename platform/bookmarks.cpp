/*
 * Reads and writes the bookmarked folders as a small text file in the configuration folder, using
 * the bookmark_file format to parse and serialise. Reading and writing both refuse a path that is
 * not a regular file within the format's size limit. Writing also refuses any folder the format
 * cannot store. An existing file is thus replaced only by a complete, valid list.
 */
#include "platform/bookmarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <string>
#include <vector>

#include "formats/bookmark_file.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "platform/settings.h"

namespace lumora::platform {
namespace {

std::vector<std::string> ToLines(const QStringList& folders) {
  std::vector<std::string> lines;
  lines.reserve(std::size_t(folders.size()));
  for (const QString& folder : folders) lines.push_back(folder.toStdString());
  return lines;
}

// Whether the thing at the path may be read as bookmarks and replaced by them.
bool IsBookmarkFile(const QFileInfo& info) {
  return info.isFile() && info.size() <= qint64(bookmarks::kMaxBookmarkFileBytes);
}

}  // namespace

QString BookmarkFilePath() { return ConfigHome() + QStringLiteral("/lumora/bookmrks.dat"); }

std::optional<QStringList> ReadBookmarks() {
  const QFileInfo info(BookmarkFilePath());
  if (!IsBookmarkFile(info)) return std::nullopt;
  QFile file(info.filePath());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Reading one byte past the limit catches a file that grew after the size check; it is then
  // refused.
  const QByteArray bytes = file.read(qint64(bookmarks::kMaxBookmarkFileBytes) + 1);
  if (bytes.size() > qsizetype(bookmarks::kMaxBookmarkFileBytes)) return std::nullopt;
  QStringList folders;
  for (const std::string& line : bookmarks::ParseBookmarks(std::string_view(bytes.constData(), bytes.size())))
    folders << QString::fromStdString(line);
  return folders;
}

bool WriteBookmarks(const QStringList& folders) {
  const std::vector<std::string> lines = ToLines(folders);
  // All folders are checked before anything is written, so one bad folder leaves the file as it
  // was.
  for (const std::string& line : lines)
    if (!bookmarks::IsStorableBookmark(line)) return false;
  const QFileInfo info(BookmarkFilePath());
  // A missing file may be created; an existing one must be a file this store would read.
  if (info.exists() && !IsBookmarkFile(info)) return false;
  if (!QDir().mkpath(info.absolutePath())) return false;
  const std::string text = bookmarks::SerializeBookmarks(lines);
  try {
    WriteFileSafely(QFile::encodeName(info.filePath()).toStdString(),
                    [&](TStream& out) { out.Write(text.data(), text.size()); });
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

int FindBookmark(const QStringList& folders, const QString& folder) {
  for (int i = 0; i < folders.size(); ++i)
    if (folders[i].compare(folder, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace lumora::platform
