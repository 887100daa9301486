#pragma once
// Album files (".alb"): an ordered list of pictures, each with a caption and a rotation
// in quarter turns, with the page layout and caption font the album is printed with.
//
// The file is three parts:
//   header, 67 bytes of fixed-width decimal fields, right-aligned and space-padded:
//     0 rows (3), 3 columns (3), 6 frame border (3), 9 print frames "1"/"0",
//     10 caption option (1 digit), 11 caption font name (40), 51 font size (2),
//     53 font colour (12, signed 0x00BBGGRR; negative values name system colours),
//     65 bold "1"/"0", 66 italic "1"/"0";
//   version block, 1000 bytes: "7.80" and spaces. Only its first byte was ever read by
//     older programs: "7" says every entry line starts with a rotation byte. Text after
//     "7.80" names the encoding: "UTF-8" there means the names and captions are UTF-8,
//     otherwise they are Windows-1252 (the 8-bit code page such files come from);
//   entry lines: [rotation byte 0..3] file name, TAB, caption, CR, LF.
// Files we write are UTF-8; one whose text is all ASCII needs no marker and is written
// byte for byte as older programs write it.
//
// Reading never trusts the data: every header field is checked, a line is capped, and
// reading stops at the end of the data, keeping the entries that were complete.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::album {

inline constexpr std::size_t kHeaderBytes = 67;
inline constexpr std::size_t kVersionBlockBytes = 1000;
inline constexpr std::string_view kVersion = "7.80";
inline constexpr std::string_view kUtf8Marker = "UTF-8";
// A file name or a caption longer than this is damage, not data (paths are at most 4096).
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;
// Album files larger than this are refused before they are read.
inline constexpr std::uint64_t kMaxAlbumFileBytes = 256u << 20;

// Value ranges of the layout fields (those of the Frame Setup controls).
inline constexpr int kMinRows = 1, kMaxRows = 6;
inline constexpr int kMinBorder = 10, kMaxBorder = 500;
inline constexpr int kCaptionOptionCount = 6;
inline constexpr int kMinFontSize = 1, kMaxFontSize = 99;

struct TAlbumEntry {
  std::string FileName;  // full path, UTF-8
  std::string Caption;   // UTF-8, may be empty; never holds TAB, CR or LF
  int QuarterTurns = 0;  // clockwise, 0 to 3
  bool operator==(const TAlbumEntry&) const = default;
};

struct TCaptionFont {
  std::string Name = "Arial";  // UTF-8
  int Size = 8;                // points
  std::int32_t Color = 0;      // 0x00BBGGRR; negative: a system colour
  bool Bold = false;
  bool Italic = false;
  bool operator==(const TCaptionFont&) const = default;
};

// The header's values, in the file's order.
struct TAlbumHeader {
  int Rows = 3;
  int Columns = 2;
  int Border = 100;
  bool PrintFrames = false;
  int CaptionOption = 0;
  TCaptionFont Font;
  bool operator==(const TAlbumHeader&) const = default;
};

struct TAlbumDocument {
  TAlbumHeader Header;
  std::vector<TAlbumEntry> Entries;
  bool operator==(const TAlbumDocument&) const = default;
};

enum class TAlbumFault {
  None,
  CannotOpen,      // the system's reason is in Detail (also for a folder, a FIFO, a device)
  TooLarge,        // beyond kMaxAlbumFileBytes
  TooShort,        // less than header and version block
  BadHeaderField,  // Detail names the field and its text
  BadRotation,     // a rotation byte above 3
  BadEntry,        // an empty name, a control byte in a name, a line over the cap
  CannotStore,     // writing: a value that the fixed-width header cannot hold
};

struct TAlbumReadResult {
  std::optional<TAlbumDocument> Album;  // set on success
  TAlbumFault Fault = TAlbumFault::None;
  std::string Detail;             // the field, the entry number or the system's reason
  bool Legacy8Bit = false;        // the text was Windows-1252
  bool EndedInsideEntry = false;  // the data stopped inside an entry; it was dropped
};

// Reads an album from its bytes; an album or a fault, never a half-read album.
TAlbumReadResult ReadAlbum(std::span<const std::uint8_t> bytes);
// Reads the file at `path` (a regular file of at most kMaxAlbumFileBytes).
TAlbumReadResult ReadAlbumFile(const std::string& path);

struct TAlbumWriteResult {
  std::string Bytes;  // the file's contents on success
  TAlbumFault Fault = TAlbumFault::None;
  std::string Detail;
};
// The bytes of the album file. Captions are cleaned (CleanCaption); a file name holding
// TAB, CR, LF or NUL, or a header value its field cannot hold, is refused.
TAlbumWriteResult WriteAlbum(const TAlbumDocument& album);

// A caption as it can be stored: TAB, CR and LF become spaces, NUL bytes are dropped.
std::string CleanCaption(std::string_view caption);
// A file name that an album line can hold (no TAB, CR, LF or NUL, not empty).
bool StorableFileName(std::string_view fileName);

// Windows-1252 bytes as UTF-8 (the five unassigned bytes become the C1 controls).
std::string Windows1252ToUtf8(std::string_view bytes);

// An English sentence for a fault, with its detail.
std::string AlbumFaultText(TAlbumFault fault, const std::string& detail);

}  // namespace lumora::album
