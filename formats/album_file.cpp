/*
 * Reads and writes album files, turning their bytes into a TAlbumDocument and back. ReadAlbum
 * checks the fixed-width header field by field through FieldText and DecimalField. It then reads
 * the version block to decide whether entry lines start with a rotation byte and whether their
 * text is UTF-8 or Windows-1252, and walks the entry lines with ScanField until the data ends.
 * WriteAlbum checks every value before it writes anything, so a refused album yields no bytes; it
 * then lays out the header, version block and CR LF-ended lines in the widths the reader expects.
 * ReadAlbumFile adds the file checks and the size cap in front of ReadAlbum.
 */
#include "formats/album_file.h"

#include <algorithm>
#include <charconv>

#include "formats/byte_source.h"

namespace lumora::album {
namespace {

constexpr std::uint8_t kTab = 9, kLf = 10, kCr = 13;

// One header field: its offset, its width and the name used in messages.
struct TField {
  std::size_t Offset, Width;
  const char* Name;
};
// Each offset is the sum of the widths before it, so the last field ends at 66 + 1, which is
// kHeaderBytes (67).
constexpr TField kRowsField{0, 3, "rows"};
constexpr TField kColumnsField{3, 3, "columns"};
constexpr TField kBorderField{6, 3, "frame border"};
constexpr TField kFramesField{9, 1, "print frames"};
constexpr TField kCaptionField{10, 1, "caption option"};
constexpr TField kFontNameField{11, 40, "font name"};
constexpr TField kFontSizeField{51, 2, "font size"};
constexpr TField kFontColorField{53, 12, "font colour"};
constexpr TField kBoldField{65, 1, "bold"};
constexpr TField kItalicField{66, 1, "italic"};

// The field is viewed in place with no bounds check, so the span must already hold the whole
// header; ReadAlbum checks this before any call.
std::string_view FieldText(std::span<const std::uint8_t> bytes, const TField& field) {
  return {reinterpret_cast<const char*>(bytes.data()) + field.Offset, field.Width};
}

// Every byte up to and including space counts as a blank, so control bytes at either end are
// trimmed too and HasControlByte on a trimmed value sees only inner ones.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// A decimal number with an optional sign and blanks around it, within 32 bits.
std::optional<std::int32_t> DecimalField(std::string_view text) {
  text = Trimmed(text);
  // std::from_chars takes a leading minus but not a plus, so the plus is stripped here; " +5 "
  // gives 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value outside int32, or trailing text such as "12x", fails the whole field instead of
  // yielding a partial number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

// Album stays unset, which is how callers tell a fault from a read album.
TAlbumReadResult Failed(TAlbumFault fault, std::string detail) {
  TAlbumReadResult result;
  result.Fault = fault;
  result.Detail = std::move(detail);
  return result;
}

std::string FieldDetail(const TField& field, std::string_view text) {
  return std::string(field.Name) + " \"" + std::string(text) + "\"";
}

std::string EntryDetail(std::size_t index, const char* what) {
  return "entry " + std::to_string(index + 1) + ": " + what;
}

// Where an entry line's field ends: the position of the first of `ends`, or nothing when
// the data stops first. A byte below 32 that is not an end is damage.
struct TFieldScan {
  // Found, TooLong and Damaged carry the position where scanning stopped; EndOfData carries the
  // size of the data.
  enum { Found, EndOfData, Damaged, TooLong } Outcome;
  std::size_t End = 0;
};
template <class IsEnd>
TFieldScan ScanField(std::span<const std::uint8_t> bytes, std::size_t from, IsEnd isEnd, bool controlsAllowed) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    // The cap counts bytes from the field's start, so a line with no end is cut off without
    // scanning the rest of the data.
    if (i - from > kMaxFieldBytes) return {TFieldScan::TooLong, i};
    if (isEnd(bytes[i])) return {TFieldScan::Found, i};
    if (bytes[i] < ' ' && !controlsAllowed) return {TFieldScan::Damaged, i};
    // NUL is damage even in a caption, where other control bytes are allowed.
    if (bytes[i] == 0) return {TFieldScan::Damaged, i};
  }
  return {TFieldScan::EndOfData, bytes.size()};
}

// Right-aligns the text in `width` columns, so Padded("12", 3) gives " 12". A longer text is kept
// whole, so callers must check the width first.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

}  // namespace

// Bytes below 0x80 and from 0xA0 up keep their value as the code point; bytes 0x80..0x9F take the
// table's value unless it holds 0.
std::string Windows1252ToUtf8(std::string_view bytes) {
  // 0x80..0x9F; 0 marks the unassigned bytes, which stay the C1 controls.
  static constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const unsigned byte = static_cast<unsigned char>(c);
    unsigned code = byte;
    if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0) code = kHigh[byte - 0x80];
    // No code exceeds 0xFFFF, so one to three UTF-8 bytes suffice; 0xE9 becomes 0xC3 0xA9 (0xC0 |
    // 3, then 0x80 | 0x29).
    if (code < 0x80) {
      out += char(code);
    } else if (code < 0x800) {
      out += char(0xC0 | (code >> 6));
      out += char(0x80 | (code & 0x3F));
    } else {
      out += char(0xE0 | (code >> 12));
      out += char(0x80 | ((code >> 6) & 0x3F));
      out += char(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string CleanCaption(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (const char c : caption) {
    if (c == '\0') continue;
    out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
  }
  return out;
}

bool StorableFileName(std::string_view fileName) {
  // The string_view is given length 4 so that the NUL is part of the set; the literal alone would
  // end just before it.
  return !fileName.empty() && fileName.size() <= kMaxFieldBytes &&
         fileName.find_first_of(std::string_view("\t\r\n\0", 4)) == std::string_view::npos;
}

TAlbumReadResult ReadAlbum(std::span<const std::uint8_t> bytes) {
  // Both fixed blocks must be present before FieldText may index into the header.
  if (bytes.size() < kHeaderBytes + kVersionBlockBytes) return Failed(TAlbumFault::TooShort, {});

  TAlbumHeader header;
  // Rows, columns and border are what their up-down fields hold: a number, kept within
  // the field's range. Every other number only this program writes, so it must be valid.
  struct TRanged {
    const TField& Field;
    int& Value;
    int Min, Max;
  };
  // A number outside its range is clamped instead of refused, so a rows field of "  9" reads as 6
  // rows; text that is not a number fails.
  for (const TRanged& r : {TRanged{kRowsField, header.Rows, kMinRows, kMaxRows},
                           TRanged{kColumnsField, header.Columns, kMinRows, kMaxRows},
                           TRanged{kBorderField, header.Border, kMinBorder, kMaxBorder}}) {
    const auto value = DecimalField(FieldText(bytes, r.Field));
    if (!value) return Failed(TAlbumFault::BadHeaderField, FieldDetail(r.Field, FieldText(bytes, r.Field)));
    r.Value = std::clamp<int>(*value, r.Min, r.Max);
  }
  // Anything but exactly "1" reads as false, a blank or damaged flag included.
  header.PrintFrames = FieldText(bytes, kFramesField) == "1";
  const auto option = DecimalField(FieldText(bytes, kCaptionField));
  if (!option || *option < 0 || *option >= kCaptionOptionCount)
    return Failed(TAlbumFault::BadHeaderField, FieldDetail(kCaptionField, FieldText(bytes, kCaptionField)));
  header.CaptionOption = *option;
  // A blank name is allowed here; it is replaced by the default font name below, once the encoding
  // is known.
  const std::string_view fontName = Trimmed(FieldText(bytes, kFontNameField));
  if (HasControlByte(fontName))
    return Failed(TAlbumFault::BadHeaderField, FieldDetail(kFontNameField, FieldText(bytes, kFontNameField)));
  const auto size = DecimalField(FieldText(bytes, kFontSizeField));
  if (!size || *size < kMinFontSize || *size > kMaxFontSize)
    return Failed(TAlbumFault::BadHeaderField, FieldDetail(kFontSizeField, FieldText(bytes, kFontSizeField)));
  header.Font.Size = *size;
  // The colour has no range check: any int32 is kept, negatives included.
  const auto color = DecimalField(FieldText(bytes, kFontColorField));
  if (!color)
    return Failed(TAlbumFault::BadHeaderField, FieldDetail(kFontColorField, FieldText(bytes, kFontColorField)));
  header.Font.Color = *color;
  header.Font.Bold = FieldText(bytes, kBoldField) == "1";
  header.Font.Italic = FieldText(bytes, kItalicField) == "1";

  const std::string_view version(reinterpret_cast<const char*>(bytes.data()) + kHeaderBytes, kVersionBlockBytes);
  // Only the first byte decides whether entry lines carry a rotation byte; the rest of the version
  // text does not matter for that.
  const bool rotationBytes = version.front() == '7';
  // The marker counts only after the full version text, with blanks allowed in between: "7.80
  // UTF-8" followed by spaces reads as UTF-8, while "7 UTF-8" reads as Windows-1252.
  const bool utf8 = version.starts_with(kVersion) && Trimmed(version.substr(kVersion.size())).starts_with(kUtf8Marker);
  const auto text = [utf8](std::string_view raw) { return utf8 ? std::string(raw) : Windows1252ToUtf8(raw); };
  header.Font.Name = fontName.empty() ? TCaptionFont{}.Name : text(fontName);

  TAlbumReadResult result;
  result.Legacy8Bit = !utf8;
  TAlbumDocument album;
  album.Header = header;
  std::size_t pos = kHeaderBytes + kVersionBlockBytes;
  // Each pass reads one complete entry; the loop ends when the data is used up exactly or an entry
  // is cut short.
  while (pos < bytes.size()) {
    const std::size_t index = album.Entries.size();
    TAlbumEntry entry;
    if (rotationBytes) {
      // The byte itself is the number of quarter turns, not a digit character.
      if (bytes[pos] > 3) return Failed(TAlbumFault::BadRotation, EntryDetail(index, "rotation byte above 3"));
      entry.QuarterTurns = bytes[pos++];
    }
    const TFieldScan name = ScanField(
        bytes, pos, [](std::uint8_t b) { return b == kTab; }, false);
    // An entry with no TAB before the data ends is dropped, and the entries read so far are still
    // returned as a success.
    if (name.Outcome == TFieldScan::EndOfData) {
      result.EndedInsideEntry = true;
      break;
    }
    if (name.Outcome == TFieldScan::TooLong) return Failed(TAlbumFault::BadEntry, EntryDetail(index, "line too long"));
    // End equal to pos means an empty name, as in a line that starts with TAB.
    if (name.Outcome == TFieldScan::Damaged || name.End == pos)
      return Failed(TAlbumFault::BadEntry, EntryDetail(index, "no file name before the TAB"));
    // The caption ends at CR (the file's line end) or at a bare LF (a file whose line ends
    // an editor converted); it may hold other control bytes, which are cleaned.
    const TFieldScan caption = ScanField(
        bytes, name.End + 1, [](std::uint8_t b) { return b == kCr || b == kLf; }, true);
    // A last line without its CR or LF is also dropped here, so an entry counts only once its line
    // end has been read.
    if (caption.Outcome == TFieldScan::EndOfData) {
      result.EndedInsideEntry = true;
      break;
    }
    if (caption.Outcome == TFieldScan::TooLong)
      return Failed(TAlbumFault::BadEntry, EntryDetail(index, "line too long"));
    if (caption.Outcome == TFieldScan::Damaged)
      return Failed(TAlbumFault::BadEntry, EntryDetail(index, "NUL byte in the caption"));
    const auto raw = [&](std::size_t from, std::size_t to) {
      return std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, to - from);
    };
    entry.FileName = text(raw(pos, name.End));
    entry.Caption = CleanCaption(text(raw(name.End + 1, caption.End)));
    // 8-bit text grows when it becomes UTF-8; the cap holds for what we keep.
    if (entry.FileName.size() > kMaxFieldBytes || entry.Caption.size() > kMaxFieldBytes)
      return Failed(TAlbumFault::BadEntry, EntryDetail(index, "line too long"));
    pos = caption.End + 1;
    // CR LF is consumed as one line end; a bare CR or bare LF consumes one byte, and the next
    // entry starts right after it.
    if (bytes[caption.End] == kCr && pos < bytes.size() && bytes[pos] == kLf) ++pos;
    album.Entries.push_back(std::move(entry));
  }
  result.Album = std::move(album);
  return result;
}

TAlbumReadResult ReadAlbumFile(const std::string& path) {
  const TFileSource source(path);
  if (!source.IsOpen()) return Failed(TAlbumFault::CannotOpen, source.Error());
  // The cap is checked before the buffer is allocated, so an oversized file costs no memory.
  if (source.Size() > kMaxAlbumFileBytes) return Failed(TAlbumFault::TooLarge, {});
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.Size()));
  // A short read, such as a file that shrank after it was opened, is reported as unreadable
  // instead of being parsed in part.
  if (source.ReadAt(0, bytes) != bytes.size()) return Failed(TAlbumFault::CannotOpen, "the file could not be read");
  return ReadAlbum(bytes);
}

TAlbumWriteResult WriteAlbum(const TAlbumDocument& album) {
  TAlbumWriteResult result;
  // Returns a copy of result with the fault set; Bytes is still empty because all checks come
  // before any output.
  const auto refuse = [&result](std::string detail) {
    result.Fault = TAlbumFault::CannotStore;
    result.Detail = std::move(detail);
    return result;
  };
  const TAlbumHeader& h = album.Header;
  if (h.Rows < kMinRows || h.Rows > kMaxRows) return refuse("rows " + std::to_string(h.Rows));
  if (h.Columns < kMinRows || h.Columns > kMaxRows) return refuse("columns " + std::to_string(h.Columns));
  if (h.Border < kMinBorder || h.Border > kMaxBorder) return refuse("frame border " + std::to_string(h.Border));
  if (h.CaptionOption < 0 || h.CaptionOption >= kCaptionOptionCount)
    return refuse("caption option " + std::to_string(h.CaptionOption));
  const std::string_view face = h.Font.Name;
  // The reader trims blanks and replaces an empty name with the default, so a name with blanks at
  // its ends, or none at all, would not read back as written; a name over 40 bytes would not fit
  // its field.
  if (face.size() > kFontNameField.Width || HasControlByte(face) || Trimmed(face) != face || face.empty())
    return refuse("font name \"" + h.Font.Name + "\"");
  if (h.Font.Size < kMinFontSize || h.Font.Size > kMaxFontSize)
    return refuse("font size " + std::to_string(h.Font.Size));

  // The UTF-8 marker is written only when some text has a byte at 0x80 or above, so an album that
  // is all ASCII carries no marker.
  bool utf8 = !IsAscii(face);
  std::vector<std::string> captions;
  captions.reserve(album.Entries.size());
  for (std::size_t i = 0; i < album.Entries.size(); ++i) {
    const TAlbumEntry& e = album.Entries[i];
    if (!StorableFileName(e.FileName)) return refuse(EntryDetail(i, "file name"));
    if (e.QuarterTurns < 0 || e.QuarterTurns > 3) return refuse(EntryDetail(i, "rotation"));
    // Captions are cleaned once here and these copies are the ones written below, so the length
    // check applies to what is stored.
    captions.push_back(CleanCaption(e.Caption));
    if (captions.back().size() > kMaxFieldBytes) return refuse(EntryDetail(i, "caption too long"));
    utf8 = utf8 || !IsAscii(e.FileName) || !IsAscii(captions.back());
  }

  std::string& out = result.Bytes;
  // Every value was range-checked above, so each fits its width: font size up to 99 fits 2, and
  // even the int32 minimum -2147483648 is 11 characters, within the colour field's 12.
  out += Padded(std::to_string(h.Rows), kRowsField.Width);
  out += Padded(std::to_string(h.Columns), kColumnsField.Width);
  out += Padded(std::to_string(h.Border), kBorderField.Width);
  out += h.PrintFrames ? '1' : '0';
  // CaptionOption is 0..5 here, so it is a single digit.
  out += char('0' + h.CaptionOption);
  out += Padded(face, kFontNameField.Width);
  out += Padded(std::to_string(h.Font.Size), kFontSizeField.Width);
  out += Padded(std::to_string(h.Font.Color), kFontColorField.Width);
  out += h.Font.Bold ? '1' : '0';
  out += h.Font.Italic ? '1' : '0';
  std::string version(kVersion);
  if (utf8) version += " " + std::string(kUtf8Marker);
  // Pads the version text with spaces to exactly the 1000 bytes of the block.
  version.resize(kVersionBlockBytes, ' ');
  out += version;
  for (std::size_t i = 0; i < album.Entries.size(); ++i) {
    // Every line starts with the rotation byte, because the version block written above starts
    // with '7'.
    out += char(album.Entries[i].QuarterTurns);
    out += album.Entries[i].FileName;
    out += char(kTab);
    out += captions[i];
    out += "\r\n";
  }
  return result;
}

std::string AlbumFaultText(TAlbumFault fault, const std::string& detail) {
  switch (fault) {
    case TAlbumFault::None: return {};
    case TAlbumFault::CannotOpen: return "The album file cannot be read: " + detail;
    case TAlbumFault::TooLarge: return "The file is too large to be an album file";
    case TAlbumFault::TooShort: return "This is not an album file: it ends before its version block";
    case TAlbumFault::BadHeaderField: return "This is not an album file: its " + detail + " is not valid";
    case TAlbumFault::BadRotation:
    // BadRotation and BadEntry share one sentence; their detail already names the entry.
    case TAlbumFault::BadEntry: return "The album file is damaged at " + detail;
    case TAlbumFault::CannotStore: return "The album cannot be stored in an album file: " + detail;
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

}  // namespace lumora::album
