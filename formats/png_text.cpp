/*
 * Reads and writes PNG text chunks. ReadPngTexts walks the chunks after the signature up to the
 * first IDAT or IEND, checking each length and CRC, and hands tEXt and iTXt data to AddText and
 * AddInternationalText. WithPngTexts copies the signature and IHDR, inserts one tEXt chunk per
 * acceptable pair, then copies the rest unchanged. PngCrc, with its table built on first use,
 * serves both the check on reading and the CRC written.
 */
#include "formats/png_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lumora::png {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature 8, IHDR length 4, type 4, data 13, CRC 4: 33 bytes.
constexpr size_t kIhdrEnd = 8 + 4 + 4 + 13 + 4;
// Chunk lengths are at most 2^31 - 1.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // The reflected CRC-32 polynomial, taken low bit first as PNG's CRC requires.
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

bool HasSignature(std::span<const std::uint8_t> file) {
  return file.size() >= 8 && std::memcmp(file.data(), kSignature, 8) == 0;
}

bool ValidKeyword(const std::string& keyword) {
  // PNG keywords are 1 to 79 bytes of Latin-1 printable characters, 32 to 126 and 161 to 255.
  if (keyword.empty() || keyword.size() > 79) return false;
  return std::all_of(keyword.begin(), keyword.end(), [](char c) {
    const auto u = std::uint8_t(c);
    return (u >= 32 && u <= 126) || u >= 161;
  });
}

std::string Text(const std::uint8_t* from, const std::uint8_t* to) { return std::string(from, to); }

// tEXt: keyword, zero, text.
void AddText(TPngTexts& texts, const std::uint8_t* data, size_t length) {
  const std::uint8_t* end = data + length;
  const std::uint8_t* zero = std::find(data, end, 0);
  // Without the separating zero the chunk adds nothing.
  if (zero == end) return;
  texts.emplace_back(Text(data, zero), Text(zero + 1, end));
}

// iTXt: keyword, zero, compression flag, method, language tag, zero, translated
// keyword, zero, text (UTF-8). Compressed texts are passed over.
void AddInternationalText(TPngTexts& texts, const std::uint8_t* data, size_t length) {
  const std::uint8_t* end = data + length;
  const std::uint8_t* zero = std::find(data, end, 0);
  // The keyword's zero, the compression flag and the method must all be there; a nonzero flag
  // (compressed text) adds nothing. The method byte is not checked.
  if (end - zero < 3 || zero[1] != 0) return;
  const std::uint8_t* language = zero + 3;
  const std::uint8_t* languageEnd = std::find(language, end, 0);
  if (languageEnd == end) return;
  const std::uint8_t* translatedEnd = std::find(languageEnd + 1, end, 0);
  if (translatedEnd == end) return;
  // Only the keyword and the text are kept; the language tag and translated keyword are dropped.
  texts.emplace_back(Text(data, zero), Text(translatedEnd + 1, end));
}

}  // namespace

std::uint32_t PngCrc(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  const auto& table = CrcTable();
  // The inversion before and after lets a running value be passed on: PngCrc(b, PngCrc(a)) equals
  // the CRC of a followed by b.
  crc = ~crc;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::optional<TPngTexts> ReadPngTexts(std::span<const std::uint8_t> file) {
  if (!HasSignature(file)) return std::nullopt;
  TPngTexts texts;
  size_t at = 8;
  // 12 bytes is a chunk with no data: length, type and CRC.
  while (file.size() - at >= 12) {
    const std::uint32_t length = BigEndian32(&file[at]);
    // The second test makes sure the data and the 4-byte CRC after it fit in what is left.
    if (length > kMaxChunkLength || length > file.size() - at - 12) break;
    const std::uint8_t* type = &file[at + 4];
    const std::uint8_t* data = type + 4;
    // Text chunks after the image data are never read.
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    // The CRC covers type and data, not the length field.
    const bool intact = PngCrc({type, size_t(length) + 4}) == BigEndian32(data + length);
    if (intact && std::memcmp(type, "tEXt", 4) == 0) AddText(texts, data, length);
    if (intact && std::memcmp(type, "iTXt", 4) == 0) AddInternationalText(texts, data, length);
    at += size_t(length) + 12;
  }
  return texts;
}

std::optional<std::string> FindPngText(const TPngTexts& texts, const std::string& keyword) {
  for (const auto& [key, text] : texts)
    if (key == keyword) return text;
  return std::nullopt;
}

std::vector<std::uint8_t> WithPngTexts(std::span<const std::uint8_t> png, const TPngTexts& texts) {
  if (!HasSignature(png) || png.size() < kIhdrEnd || BigEndian32(&png[8]) != 13 ||
      std::memcmp(&png[12], "IHDR", 4) != 0)
    return {};
  std::vector<std::uint8_t> out(png.begin(), png.begin() + kIhdrEnd);
  for (const auto& [keyword, text] : texts) {
    // A pair that cannot be written is skipped alone; the other pairs are still written.
    if (!ValidKeyword(keyword) || text.find('\0') != std::string::npos) continue;
    std::vector<std::uint8_t> chunk = {'t', 'E', 'X', 't'};
    chunk.insert(chunk.end(), keyword.begin(), keyword.end());
    chunk.push_back(0);
    chunk.insert(chunk.end(), text.begin(), text.end());
    // The length counts the data only, not the 4 type bytes that begin `chunk`; the CRC covers
    // both.
    PutBigEndian32(out, std::uint32_t(chunk.size() - 4));
    out.insert(out.end(), chunk.begin(), chunk.end());
    PutBigEndian32(out, PngCrc(chunk));
  }
  // Text chunks already in the file are kept, so a keyword may appear twice; the inserted chunk
  // comes first, and FindPngText on a later read returns it.
  out.insert(out.end(), png.begin() + kIhdrEnd, png.end());
  return out;
}

}  // namespace lumora::png
