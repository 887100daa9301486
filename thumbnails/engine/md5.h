#pragma once
// MD5 (RFC 1321), for the names of the desktop's thumbnail cache, which are the MD5 of
// the file's URI. Not for anything that needs a secure hash.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::thumbs {

std::array<std::uint8_t, 16> Md5(std::string_view data);
// The digest as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view data);

}  // namespace lumora::thumbs
