/*
 * Reads and writes entries of the desktop thumbnail cache. Each entry is a PNG under root/<folder
 * name>/, named by the MD5 hex of the source's file URI, with text chunks for that URI, the
 * modification time, size and image dimensions. StampOf turns a path into that identity. Find
 * checks the normal folder and then the large one, using only folders whose size reaches the box.
 * It accepts an entry whose URI and MTime texts match the stamp. Store encodes the thumbnail, adds
 * the texts and renames a temporary file into place. An empty root turns both off.
 */
#include "thumbnails/engine/thumbnail_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "formats/png_text.h"
#include "imaging/core/stream.h"
#include "thumbnails/engine/md5.h"
#include "thumbnails/engine/thumbnail_png.h"

namespace lumora::thumbs {
namespace {

// Cache entries are small; anything larger is not a thumbnail.
constexpr std::int64_t kMaxEntryBytes = 8 << 20;

bool KeptInUri(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // c != 0 is needed because strchr also finds the string's terminating NUL, which would keep a
  // NUL byte unencoded.
  return std::strchr("-_.!~*'()/:@&=+$,", c) != nullptr && c != 0;
}

std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::string& path) {
  // O_NOFOLLOW makes open fail on a symbolic link, so a lookup never reads through a link at the
  // entry path.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::vector<std::uint8_t>> bytes;
  // Only regular files of 1 byte up to kMaxEntryBytes are read. An empty or oversized file gives
  // nullopt.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxEntryBytes) {
    std::vector<std::uint8_t> data(size_t(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = read(fd, data.data() + got, data.size() - got);
      // A read error or an early end leaves got short, and the file is then rejected.
      if (n <= 0) break;
      got += size_t(n);
    }
    if (got == data.size()) bytes = std::move(data);
  }
  close(fd);
  return bytes;
}

// Only a whole string of decimal digits with a positive value counts. "640" gives 640, while a
// missing text, "0", "-5" or "12px" gives 0.
int ParsedInt(const std::optional<std::string>& text) {
  int value = 0;
  if (!text) return 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  return ec == std::errc() && end == text->data() + text->size() && value > 0 ? value : 0;
}

// The folder and its parent, owner-only when made here.
bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const std::string parent = std::filesystem::path(path).parent_path().string();
  // ENOENT means the parent is missing, so the parent is made first and the mkdir retried. The
  // recursion stops at "/", whose parent is itself, and at a relative path with no parent.
  if (parent.empty() || parent == path || !MakeFolder(parent)) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A write interrupted by a signal is retried. A zero-byte write counts as failure, so the loop
    // cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool InsideFolder(const std::string& path, const std::string& folder) {
  // The '/' check keeps a sibling such as root + "2/x" from counting as inside.
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

}  // namespace

std::string FileUri(const std::string& absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : absolutePath) {
    if (KeptInUri(c)) {
      uri += char(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

std::optional<TSourceStamp> StampOf(const std::string& path) {
  struct stat st;
  // stat follows links, so a link is stamped with its target's size and time, but under its own
  // absolute path.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::error_code ec;
  // lexically_normal removes "." and ".." without resolving links.
  const std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) return std::nullopt;
  return TSourceStamp{absolute, FileUri(absolute), std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_size)};
}

const TCacheFolder* FolderForBox(int box) {
  // The folders are tried smallest first; a box larger than both gives nullptr and nothing is
  // cached.
  if (box <= kNormalFolder.Size) return &kNormalFolder;
  if (box <= kLargeFolder.Size) return &kLargeFolder;
  return nullptr;
}

// XDG_CACHE_HOME is used only when it is absolute; otherwise HOME/.cache is used. With neither,
// the root is empty and the cache is off.
std::string DefaultCacheRoot() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && *cache == '/') return std::string(cache) + "/thumbnails";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/thumbnails";
  return {};
}

std::string TThumbnailCache::EntryPath(const TCacheFolder& folder, const std::string& uri) const {
  return root_ + "/" + folder.Name + "/" + Md5Hex(uri) + ".png";
}

std::optional<TCachedThumbnail> TThumbnailCache::Find(const TSourceStamp& source, int box) const {
  if (root_.empty()) return std::nullopt;
  for (const TCacheFolder* folder : {&kNormalFolder, &kLargeFolder}) {
    // A folder whose thumbnails are smaller than the box is skipped, so a large box never gets a
    // small thumbnail.
    if (folder->Size < box) continue;
    const auto bytes = ReadSmallFile(EntryPath(*folder, source.Uri));
    if (!bytes) continue;
    const auto texts = png::ReadPngTexts(*bytes);
    // A URI text that differs means another file shares the hash name. An MTime that differs means
    // the source changed. Either way the entry is skipped.
    if (!texts || png::FindPngText(*texts, "Thumb::URI") != source.Uri ||
        png::FindPngText(*texts, "Thumb::MTime") != std::to_string(source.MTime))
      continue;
    TCachedThumbnail found;
    found.Picture = std::make_unique<TPixelGraphic>();
    found.Picture->ReadWarningAction = pgwaIgnore;
    try {
      TMemoryStream stream(bytes->data(), bytes->size());
      found.Picture->LoadFromStreamEx(stream, "png", 0);
    } catch (...) {
      // A PNG that fails to decode lets the large folder be tried.
      continue;
    }
    if (found.Picture->GetEmpty()) continue;
    // A missing or malformed dimension gives 0.
    found.ImageWidth = ParsedInt(png::FindPngText(*texts, "Thumb::Image::Width"));
    found.ImageHeight = ParsedInt(png::FindPngText(*texts, "Thumb::Image::Height"));
    return found;
  }
  return std::nullopt;
}

bool TThumbnailCache::Store(const TSourceStamp& source, const TCacheFolder& folder, const TPixelGraphic& thumbnail,
                            int imageWidth, int imageHeight) const {
  // Sources inside the cache root are refused, so cache entries are never thumbnailed into the
  // cache.
  if (root_.empty() || thumbnail.GetEmpty() || InsideFolder(source.Path, root_)) return false;
  const std::string folderPath = root_ + "/" + folder.Name;
  if (!MakeFolder(folderPath)) return false;

  std::vector<std::uint8_t> bytes;
  try {
    TPixelGraphic copy;
    copy.Assign(&thumbnail);
    TMemoryStream stream;
    WriteThumbnailPng(stream, copy);
    bytes = png::WithPngTexts(stream.bytes(), {{"Thumb::URI", source.Uri},
                                               {"Thumb::MTime", std::to_string(source.MTime)},
                                               {"Thumb::Size", std::to_string(source.Size)},
                                               {"Thumb::Image::Width", std::to_string(imageWidth)},
                                               {"Thumb::Image::Height", std::to_string(imageHeight)},
                                               {"Software", "Lumora"}});
  } catch (...) {
    return false;
  }
  // An empty encoding is treated as failure rather than written.
  if (bytes.empty()) return false;

  const std::string target = EntryPath(folder, source.Uri);
  // The temporary file sits beside the target, so the rename stays within one folder and readers
  // see either the old entry or the new one whole.
  std::string pattern = target + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  // mkstemp makes the file owner-only; say so in case a future libc does otherwise.
  const bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, bytes);
  // A failed close also fails the store. On any failure the temporary file is removed, so no stray
  // files remain. A successful rename replaces an older entry.
  if (close(fd) != 0 || !written || std::rename(pattern.c_str(), target.c_str()) != 0) {
    unlink(pattern.c_str());
    return false;
  }
  return true;
}

}  // namespace lumora::thumbs
