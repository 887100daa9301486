#pragma once
// Text and addresses written into web pages: text is HTML-escaped, file names in href and
// src are percent-encoded and then escaped, colours are six upper-case hex digits.
#include <string>

#include "imaging/core/pg_types.h"

namespace lumora::web {

// & < > " ' as character references; everything else (UTF-8 included) as it is.
std::string EscapeHtml(const std::string& text);

// A relative address of one file name: bytes other than letters, digits and -._~ become
// %XX, so spaces, '#', '?', '%' and '/' stay part of the name.
std::string EncodeUrlSegment(const std::string& name);

// An attribute value for a file name: percent-encoded, then escaped.
inline std::string FileUrl(const std::string& name) { return EscapeHtml(EncodeUrlSegment(name)); }

// "FF0000" for pure red: red, green, blue.
std::string RgbHex(TColor color);

}  // namespace lumora::web
