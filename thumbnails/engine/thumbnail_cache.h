#pragma once
// The desktop's shared thumbnail cache (the freedesktop.org thumbnail managing
// standard): PNG files named after the MD5 of the source's URI in
// $XDG_CACHE_HOME/thumbnails/normal (128 pixels) and .../large (256 pixels), each
// naming its source (Thumb::URI) and the source's modification time (Thumb::MTime). An
// entry is used only when both match; new entries are written to a temporary file and
// renamed, owner-only, so other desktop programs and later runs find them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "imaging/core/pixel_graphic.h"

namespace lumora::thumbs {

// "file://" followed by the absolute path, every byte other than letters, digits and
// -_.!~*'()/:@&=+$, escaped as %XX, as the desktop's file managers write it.
std::string FileUri(const std::string& absolutePath);

// What identifies a source file's current contents to the cache.
struct TSourceStamp {
  std::string Path;  // absolute
  std::string Uri;
  std::int64_t MTime = 0;  // seconds since 1970
  std::int64_t Size = 0;
};
// The stamp of a regular file; nullopt for anything else (folders, pipes, devices) or
// when it cannot be read.
std::optional<TSourceStamp> StampOf(const std::string& path);

struct TCacheFolder {
  const char* Name;
  int Size;
};
constexpr TCacheFolder kNormalFolder{"normal", 128};
constexpr TCacheFolder kLargeFolder{"large", 256};
// The folder new thumbnails for a box of `box` pixels go to (nullptr above 256).
const TCacheFolder* FolderForBox(int box);

// $XDG_CACHE_HOME/thumbnails, else $HOME/.cache/thumbnails; empty when neither is set.
std::string DefaultCacheRoot();

struct TCachedThumbnail {
  std::unique_ptr<TPixelGraphic> Picture;
  // The source picture's size from Thumb::Image::Width and ::Height (0 when absent).
  int ImageWidth = 0, ImageHeight = 0;
};

class TThumbnailCache {
 public:
  explicit TThumbnailCache(std::string root) : root_(std::move(root)) {}
  const std::string& Root() const { return root_; }
  std::string EntryPath(const TCacheFolder& folder, const std::string& uri) const;

  // A matching entry at least `box` pixels large (normal, then large), or nullopt.
  std::optional<TCachedThumbnail> Find(const TSourceStamp& source, int box) const;
  // Writes `thumbnail` (at most folder.Size on each side) as the entry of `source`;
  // imageWidth x imageHeight is the source picture's size. False when it could not be
  // written; nothing is written for files inside the cache itself.
  bool Store(const TSourceStamp& source, const TCacheFolder& folder, const TPixelGraphic& thumbnail, int imageWidth,
             int imageHeight) const;

 private:
  std::string root_;
};

}  // namespace lumora::thumbs
