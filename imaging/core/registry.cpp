/*
 * Holds the reader and writer lists and the operations over them: choosing a reader for a stream,
 * describing a file, saving through a writer, and building the dialog filter strings. The built-in
 * lists are made once on first use, each group sorted by extension, and tests can swap in their
 * own lists through two global pointers that every list lookup checks first. Saving finds a writer
 * by extension, then walks the image's colour-resolution fallback row until it reaches a class the
 * writer accepts, and converts a temporary copy when that class differs from the image's own.
 */
#include "imaging/core/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>

#include "imaging/core/codec_settings.h"
#include "imaging/core/color_conversion.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/stream.h"
#include "imaging/core/warnings.h"

namespace lumora {
namespace {

// Case-insensitive through ToLowerAscii, so "BMP" and "bmp" sort as equal and keep their relative
// order in the stable sorts.
bool LessExtension(const std::string& a, const std::string& b) { return ToLowerAscii(a) < ToLowerAscii(b); }

// Sorts the entries before laterFrom and those from laterFrom on as two separate groups, so no
// later format moves ahead of an earlier one. laterFrom is clamped to the list size, and the
// default SIZE_MAX makes the whole list one group, with the second sort over an empty range.
template <class List>
void SortByExtension(List& list, std::size_t laterFrom = SIZE_MAX) {
  const auto less = [](const auto& a, const auto& b) { return LessExtension(a->Extension, b->Extension); };
  const auto later = list.begin() + static_cast<std::ptrdiff_t>(std::min(laterFrom, list.size()));
  std::stable_sort(list.begin(), later, less);
  std::stable_sort(later, list.end(), less);
}

// A function-local static, so the lambda runs once, on the first call, and C++ makes that
// initialisation safe when several threads call at once.
TFileFormats& BuiltinRegistry() {
  static TFileFormats registry = [] {
    CheckLanguageTable();
    TFileFormats r = BuiltinFileFormats();
    SortByExtension(r.readers, r.laterReadersFrom);
    SortByExtension(r.writers, r.laterWritersFrom);
    return r;
  }();
  return registry;
}

// When set, these replace the built-in lists in FileFormatReaders and FileFormatWriters; they are
// not owned here.
TReaderList* g_testReaders = nullptr;
TWriterList* g_testWriters = nullptr;

bool EqualsIgnoreCase(const std::string& a, const std::string& b) { return ToLowerAscii(a) == ToLowerAscii(b); }

// Removes a single leading dot only: ".jpg" gives "jpg", "..jpg" gives ".jpg".
std::string StripDot(std::string extension) {
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  return extension;
}

// The picture a writer of colour-resolution class `target` receives.
TColorConversion ConversionToClass(int target) {
  // crTrueColor and any value outside 0..6 get a default-constructed conversion.
  switch (target) {
    case crBlackWhite: return FixedPaletteConversion(1, pBlackWhite);
    case cr2Colors: return OptimizedPaletteConversion(1);
    case crGray16: return FixedPaletteConversion(4, pGray16);
    case crSys16: return FixedPaletteConversion(4, pSys16);
    case cr16Colors: return OptimizedPaletteConversion(4);
    case crGray256: return FixedPaletteConversion(8, pGray256);
    case cr256Colors: return OptimizedPaletteConversion(8);
    default: return TColorConversion{};
  }
}

}  // namespace

std::string ToLowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ToUpperAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const TReaderList& FileFormatReaders() { return g_testReaders ? *g_testReaders : BuiltinRegistry().readers; }
const TWriterList& FileFormatWriters() { return g_testWriters ? *g_testWriters : BuiltinRegistry().writers; }

void SetFileFormatRegistryForTest(TReaderList* readers, TWriterList* writers) {
  // Test lists are sorted as one group, without the earlier/later split of the built-in lists.
  if (readers) SortByExtension(*readers);
  if (writers) SortByExtension(*writers);
  g_testReaders = readers;
  g_testWriters = writers;
}

TFileFormatReader& StandaloneBMPReader() { return *BuiltinRegistry().bmpReader; }
TFileFormatWriter& StandaloneBMPWriter() { return *BuiltinRegistry().bmpWriter; }

// A dot before the last slash belongs to a directory: "a.b/c" gives "", "x/photo.tar.JPG" gives
// "jpg", and "file." gives "".
std::string FileExtensionLower(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return ToLowerAscii(fileName.substr(dot + 1));
}

int ColorResClassOf(const TPixelGraphic& image) {
  const TPaletteIdent ident = image.PaletteIdent();
  // BitCountNum 0, 1 and 2 are the indexed formats; 3 and anything else count as true colour.
  switch (image.BitCountNum()) {
    case 0: return ident == pBlackWhite ? crBlackWhite : cr2Colors;
    case 1: return ident == pGray16 ? crGray16 : ident == pSys16 ? crSys16 : cr16Colors;
    case 2: return ident == pGray256 ? crGray256 : cr256Colors;
    default: return crTrueColor;
  }
}

std::string ColorResName(int colorResClass) { return PGMessage(msgColorResBase + colorResClass); }

// Each row begins with its own class, so an image the writer accepts as it is never gets
// converted. The index is masked with 7, so the lookup never leaves the table.
const int* ColorResFallback(int colorResClass) {
  static const int kFallback[8][8] = {
      {0, 1, 2, 3, 4, 5, 6, 7}, {1, 4, 6, 7, 3, 0, 2, 5}, {2, 4, 5, 6, 7, 3, 0, 1}, {3, 4, 6, 7, 2, 5, 0, 1},
      {4, 6, 7, 3, 2, 5, 0, 1}, {5, 6, 7, 2, 4, 3, 0, 1}, {6, 7, 4, 3, 5, 2, 0, 1}, {7, 6, 4, 3, 5, 2, 0, 1},
  };
  return kFallback[colorResClass & 7];
}

void TFileFormatReader::CheckIndex(int index, int message) const {
  // Only readers with SingleImage refuse an index, and index 0 is always accepted; without its own
  // prefix the refusal uses the codec error's plain message.
  if (!opening_.SingleImage || index == 0) return;
  if (opening_.IndexPrefix.empty()) error_.Raise(message, {"Index"});
  error_.WithPrefix(opening_.IndexPrefix).Raise(message, {"Index"});
}

void TFileFormatReader::ReadImage(TStream& stream, TPixelGraphic& image, int index) {
  // The progress scope is opened before the index check, so a refused index still gets a paired
  // OnProgressStart and OnProgressEnd.
  std::optional<TProgressScope> progress;
  if (opening_.ProgressAroundRead) progress.emplace(image);
  CheckIndex(index, msgInvalid);
  // Set before DecodeImage runs.
  if (opening_.ShownAsStored) image.Gamma = CodecSettings().DisplayGamma;
  DecodeImage(stream, image, index);
}

void TFileFormatReader::GetImageInfo(TStream& stream, int index, TImageInfo& info) {
  CheckIndex(index, msgInvalidValue);
  DescribeImage(stream, index, info);
}

bool HeaderStartsWith(std::span<const std::uint8_t> header, std::string_view signature) {
  // Compares byte by byte, with each signature char taken as an unsigned byte; an empty signature
  // matches any header.
  return header.size() >= signature.size() && std::equal(signature.begin(), signature.end(), header.begin(),
                                                         [](char s, std::uint8_t h) { return std::uint8_t(s) == h; });
}

TFileFormatReader* FindReader(TStream& stream, const std::string& extension) {
  const std::string ext = StripDot(extension);
  try {
    const int64_t start = stream.Position();
    // Zero-initialised, so when the data is shorter than kSignatureBytes the unread tail stays
    // zero, as IsFormat expects.
    std::uint8_t header[TFileFormatReader::kSignatureBytes] = {};
    stream.Read(header, sizeof header);
    // The position is restored before any reader is asked, so the caller reads from where it
    // started.
    stream.SetPosition(start);
    const TReaderList& readers = FileFormatReaders();
    // Signature readers win over extension matches and are tried in list order, so when two
    // signatures match, the first reader in sorted order is used.
    for (const auto& reader : readers) {
      if (reader->HasSignature && reader->IsFormat(header)) return reader.get();
    }
    if (!ext.empty()) {
      for (const auto& reader : readers) {
        if (!reader->HasSignature && EqualsIgnoreCase(reader->Extension, ext)) return reader.get();
      }
    }
  } catch (...) {
  }
  return nullptr;
}

bool GetFileInfo(const std::string& fileName, int index, TFileInfo& out) {
  try {
    const size_t slash = fileName.find_last_of('/');
    const std::string namePart = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // A name ending in '/' has no file part and is refused before the file system is asked.
    if (namePart.empty()) return false;
    struct stat st;
    if (stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    TFileStream stream(fileName, TFileStream::OpenRead);
    TFileFormatReader* reader = FindReader(stream, FileExtensionLower(fileName));
    if (!reader) return false;
    out.Description = reader->Description;
    const int64_t start = stream.Position();
    reader->GetImageInfo(stream, index, out.Info);
    // Restores the position that GetImageInfo may have moved, although the stream is closed right
    // after.
    stream.SetPosition(start);
    return true;
  } catch (...) {
    return false;
  }
}

std::string FileInfoSizeLine(const TImageInfo& info) {
  std::string line = std::to_string(info.Width) + "x" + std::to_string(info.Height) + "x" + info.ColorsText + " " +
                     std::to_string(info.BitCount) + " " + PGMessage(msgBit);
  if (info.ImageCount > 1) line += ", " + std::to_string(info.ImageCount);
  return line;
}

void SaveGraphic(TPixelGraphic& image, TStream& stream, const std::string& extension) {
  const std::string ext = ToLowerAscii(StripDot(extension));
  const TWriterList& writers = FileFormatWriters();
  if (writers.empty()) throw EPGFileFormatWritersEmpty(PGMessage(msgIsEmpty, {"FileFormatWriters"}));
  TFileFormatWriter* writer = nullptr;
  for (const auto& w : writers) {
    if (EqualsIgnoreCase(w->Extension, ext)) {
      writer = w.get();
      break;
    }
  }
  if (!writer) throw EPGUnknownExtension(PGMessage(msgUnknownExtension, {ext}));

  // Updates PaletteIdent first, since the class depends on it; a grey palette not yet identified
  // would otherwise count as cr256Colors.
  image.DeterminePaletteIdent();
  const int have = ColorResClassOf(image);
  int target = -1;
  // Takes the first class in the image's row that the writer accepts. Example: a cr16Colors image
  // (4) and a writer accepting only bit 7 go through row 4 = 4, 6, 7, so target is 7.
  for (int i = 0; i < 8 && target < 0; ++i) {
    const int c = ColorResFallback(have)[i];
    if (writer->CanWriteResolutions & ColorResBit(c)) target = c;
  }
  if (target < 0) {
    throw EPGCanWriteResolutionsEmpty(PGMessage(msgIsEmpty, {writer->ClassName + ".CanWriteResolutions"}));
  }
  // The image is passed to the writer unchanged only when its own class is accepted.
  if (target == have) {
    writer->WriteImage(stream, image);
    return;
  }

  const std::string warning =
      PGMessage(msgColorResWarning, {writer->Description, ColorResName(have), ColorResName(target)});
  // When the action declines the conversion, nothing has been written to the stream yet.
  if (!ResolveWarning(image.SaveColorResWarningAction, warning)) {
    throw EPGCannotWriteColorRes(PGMessage(msgCannotWriteColorRes, {writer->Description, ColorResName(have)}));
  }

  // Convert with default settings (dithering on), reporting through the same handlers.
  const std::unique_ptr<TPixelGraphic> converted =
      ConvertColorResolution(image, ConversionToClass(target), ProgressOf(image));
  converted->Metadata = image.Metadata;  // the same picture in the colours the format holds
  writer->WriteImage(stream, *converted);
}

bool HasWriterFor(const std::string& fileName) {
  const std::string ext = FileExtensionLower(fileName);
  for (const auto& w : FileFormatWriters())
    if (EqualsIgnoreCase(w->Extension, ext)) return true;
  return false;
}

std::string BuildOpenFilter() {
  const TReaderList& readers = FileFormatReaders();
  std::string patterns, entries;
  // Readers hidden from the filter add neither a pattern to the combined entry nor an entry of
  // their own.
  for (const auto& r : readers) {
    if (!r->ShowInFilter) continue;
    const std::string lower = ToLowerAscii(r->Extension);
    if (!patterns.empty()) patterns += "; ";
    patterns += "*." + lower;
    entries += ToUpperAscii(r->Extension) + " - " + r->Description + "|*." + lower + "|";
  }
  std::string filter;
  // The combined "image files" entry appears only when at least one reader is shown, and "all
  // files" always comes last.
  if (!patterns.empty()) filter = PGMessage(msgImageFiles) + "|" + patterns + "|" + entries;
  return filter + PGMessage(msgAllFiles) + "|*.*";
}

std::string BuildSaveFilter() {
  std::string filter;
  for (const auto& w : FileFormatWriters()) {
    if (!w->ShowInFilter) continue;
    // Every entry ends in '|', and no "all files" entry follows, unlike BuildOpenFilter.
    filter += ToUpperAscii(w->Extension) + " - " + w->Description + "|*." + ToLowerAscii(w->Extension) + "|";
  }
  return filter;
}

std::string FilterExtension(int filterIndex, bool openDialog) {
  // Entry 1 of the open filter is the combined entry, so the first shown reader is entry 2.
  // Example: filterIndex 3 in an open dialog gives the second shown reader's extension.
  int position = openDialog ? 2 : 1;
  if (openDialog) {
    for (const auto& r : FileFormatReaders()) {
      if (!r->ShowInFilter) continue;
      if (position++ == filterIndex) return ToLowerAscii(r->Extension);
    }
  } else {
    for (const auto& w : FileFormatWriters()) {
      if (!w->ShowInFilter) continue;
      if (position++ == filterIndex) return ToLowerAscii(w->Extension);
    }
  }
  // Reached for the combined entry, for "all files", and for any index beyond the shown formats.
  return {};
}

}  // namespace lumora
