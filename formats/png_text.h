#pragma once
// The text chunks of a PNG file (tEXt, and iTXt without compression): the desktop's
// thumbnail cache keeps the thumbnail's source URI and modification time in them.
// Reading walks the chunks of untrusted bytes with every length checked.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lumora::png {

using TPngTexts = std::vector<std::pair<std::string, std::string>>;

// The keyword/text pairs before the first IDAT chunk, in file order. A chunk whose CRC
// does not match is passed over; a length that runs past the end ends the walk. nullopt
// when the bytes do not begin with the PNG signature.
std::optional<TPngTexts> ReadPngTexts(std::span<const std::uint8_t> file);

// The first text of `keyword`, or nullopt.
std::optional<std::string> FindPngText(const TPngTexts& texts, const std::string& keyword);

// The PNG with a tEXt chunk per pair inserted after its IHDR chunk. Keywords are 1 to 79
// printable Latin-1 characters and texts have no zero byte; others are left out. Empty
// when `png` does not begin with a signature and an IHDR chunk.
std::vector<std::uint8_t> WithPngTexts(std::span<const std::uint8_t> png, const TPngTexts& texts);

// CRC-32 of the PNG chunks (ISO 3309, as zlib's crc32).
std::uint32_t PngCrc(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace lumora::png
