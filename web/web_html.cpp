/*
 * Works byte by byte on std::string, so UTF-8 passes through EscapeHtml unchanged and each byte of
 * a multi-byte character is encoded on its own by EncodeUrlSegment.
 */
#include "web/web_html.h"

namespace lumora::web {

std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string EncodeUrlSegment(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep c >> 4 within 0..15: a space becomes %20, '#' becomes %23.
  for (unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string RgbHex(TColor color) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int shift : {0, 8, 16}) {  // TColor holds 0x00BBGGRR
    // Example: 0x00336699 yields 99, 66, 33, so "996633".
    const int v = int((color >> shift) & 0xFF);
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

}  // namespace lumora::web
