/*
 * Implements the album rules without Qt. It clears an album, moves entries by swapping neighbours
 * and turns them in quarter steps modulo 4. It also judges files by extension, builds entry paths,
 * maps between Frame Setup and the album file header, and picks each entry's printed caption. Path
 * handling treats '/' as the only separator. The returned string_views point into the caller's
 * text.
 */
#include "albums/album_rules.h"

#include <algorithm>

namespace lumora::albums {
namespace {

// ASCII only: bytes outside a-z, including non-ASCII ones, are kept as they are.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

}  // namespace

void ClearAlbum(TAlbum& album) {
  album.Entries.clear();
  album.Font = TCaptionFont{};
  album.FileName.clear();
}

std::optional<std::size_t> MoveEntryUp(std::vector<TAlbumEntry>& entries, std::size_t index) {
  // The first entry and any index past the end return nothing and leave the vector unchanged.
  if (index == 0 || index >= entries.size()) return std::nullopt;
  std::swap(entries[index - 1], entries[index]);
  return index - 1;
}

std::optional<std::size_t> MoveEntryDown(std::vector<TAlbumEntry>& entries, std::size_t index) {
  // For 3 entries, index 2 gives 3 >= 3, so the last entry stays put; an empty vector also returns
  // nothing.
  if (index + 1 >= entries.size()) return std::nullopt;
  std::swap(entries[index], entries[index + 1]);
  return index + 1;
}

void RotateClockwise(TAlbumEntry& entry) { entry.QuarterTurns = (entry.QuarterTurns + 1) % 4; }
// Adding 3 modulo 4 turns back one step without going negative: 0 gives 3, 2 gives 1.
void RotateCounterClockwise(TAlbumEntry& entry) { entry.QuarterTurns = (entry.QuarterTurns + 3) % 4; }

std::string_view ExtensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  // A full stop before the last slash belongs to a folder: "a.b/c" gives "", while "x/photo.jpg"
  // gives ".jpg".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot);
}

std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A name without an extension is imported, since "" differs from ".AVI".
bool ImportsFile(std::string_view name) { return Upper(ExtensionOf(name)) != ".AVI"; }

bool DropAcceptsFile(std::string_view name) {
  static constexpr std::string_view kImageExtensions = ".JPG.GIF.BMP.ICO.TIF.PNG.PCX.TGA.WMF";
  const std::string ext = Upper(ExtensionOf(name));
  // An empty extension (or a lone full stop) is found in every text; it names no picture.
  return ext.size() > 1 && kImageExtensions.find(ext) != std::string_view::npos;
}

TAlbumEntry NewEntry(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // Avoids a doubled separator; an empty folder leaves the bare name.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return {path, "", 0};
}

void ApplyAlbumHeader(TFrameSetup& setup, const album::TAlbumHeader& header) {
  // Clamping keeps out-of-range file values inside the dialog's limits. The caption option is
  // clamped to 0..5 before the cast and applied last, so its coupling rules act on the fields just
  // set.
  setup.Rows = std::clamp(header.Rows, kMinCells, kMaxCells);
  setup.Columns = std::clamp(header.Columns, kMinCells, kMaxCells);
  setup.Border = std::clamp(header.Border, kMinFrameBorder, kMaxFrameBorder);
  setup.PrintFrames = header.PrintFrames;
  ChangeCaptionOption(setup, TCaptionOption(std::clamp(header.CaptionOption, 0, 5)));
}

album::TAlbumHeader AlbumHeaderOf(const TFrameSetup& setup, const TCaptionFont& font) {
  return {setup.Rows, setup.Columns, setup.Border, setup.PrintFrames, int(setup.CaptionOption), font};
}

std::string CaptionTextFor(const TFrameSetup& setup, const TAlbumEntry& entry,
                           const std::function<std::string(const std::string& path)>& dateTime) {
  switch (setup.CaptionOption) {
    case TCaptionOption::None: return {};
    case TCaptionOption::FileName: return std::string(NameOf(entry.FileName));
    case TCaptionOption::Caption: return entry.Caption;
    case TCaptionOption::DateTime: return dateTime(entry.FileName);
    case TCaptionOption::FileNameDateTime: return std::string(NameOf(entry.FileName)) + "  " + dateTime(entry.FileName);
    case TCaptionOption::Custom: return setup.CustomCaption;
  }
  // Reached only for a value outside the six named options.
  return {};
}

}  // namespace lumora::albums
