#pragma once
// What the album maker decides, without Qt: the album (entries, caption font, file
// name), the edits of its list, which files join it, how an album file's layout is
// applied to Frame Setup, and the caption each entry is printed with.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "albums/frame_setup.h"
#include "formats/album_file.h"

namespace lumora::albums {

using album::TAlbumEntry;
using album::TCaptionFont;

struct TAlbum {
  std::vector<TAlbumEntry> Entries;
  TCaptionFont Font;     // set by New and by opening an album file
  std::string FileName;  // empty: the album has no file yet
};

// "New": the default caption font, no file name, no entries.
void ClearAlbum(TAlbum& album);

// Moves entry `index` one place up or down; the entry's new index, or nothing when it
// cannot move (no such entry, the first one up, the last one down).
std::optional<std::size_t> MoveEntryUp(std::vector<TAlbumEntry>& entries, std::size_t index);
std::optional<std::size_t> MoveEntryDown(std::vector<TAlbumEntry>& entries, std::size_t index);
// Quarter turns: clockwise 3 -> 0, counter-clockwise 0 -> 3.
void RotateClockwise(TAlbumEntry& entry);
void RotateCounterClockwise(TAlbumEntry& entry);

// A file that "Import All Files" takes from the main window's list: everything but
// videos with the extension AVI in any letter case.
bool ImportsFile(std::string_view name);
// A dropped file joins the album when its upper-cased extension (with the dot) occurs in
// ".JPG.GIF.BMP.ICO.TIF.PNG.PCX.TGA.WMF"; a name without an extension never does.
bool DropAcceptsFile(std::string_view name);
// The extension as the program has always taken it: from the last full stop after the
// last '/', the stop included; "" when there is none.
std::string_view ExtensionOf(std::string_view name);
// The name without its folder.
std::string_view NameOf(std::string_view path);
// An entry for `folder` + `name` (a '/' put between when missing), empty caption, no turn.
TAlbumEntry NewEntry(std::string_view folder, std::string_view name);

// Opening an album file sets Frame Setup in the file's order: rows, columns, border,
// frames, then the caption option, whose change fires the coupling rules.
void ApplyAlbumHeader(TFrameSetup& setup, const album::TAlbumHeader& header);
// The header an album file is written with.
album::TAlbumHeader AlbumHeaderOf(const TFrameSetup& setup, const TCaptionFont& font);

// The caption printed with an entry: the file's name, the entry's caption, the picture's
// date and time (from `dateTime`), name and date, or the custom text; "" for None.
std::string CaptionTextFor(const TFrameSetup& setup, const TAlbumEntry& entry,
                           const std::function<std::string(const std::string& path)>& dateTime);

}  // namespace lumora::albums
