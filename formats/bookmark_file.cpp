/*
 * Splits bookmark text into folder lines and writes lines back with CR LF. It also checks whether
 * a folder fits on one line and finds a folder among the lines while ignoring letter case. No
 * function keeps state between calls.
 */
#include "formats/bookmark_file.h"

#include <algorithm>

namespace lumora::bookmarks {
namespace {

// Only ASCII letters fold, so the bytes of UTF-8 sequences compare exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

std::vector<std::string> ParseBookmarks(std::string_view text) {
  std::vector<std::string> lines;
  // For example, "a\r\nb" gives "a" and "b", and "a\n" gives only "a" because the text is empty
  // after the line end. Empty text gives no lines.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string SerializeBookmarks(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool IsStorableBookmark(std::string_view folder) {
  // Length 3 puts the NUL into the set.
  return folder.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<std::size_t> FindBookmarkIgnoringCase(const std::vector<std::string>& lines, std::string_view folder) {
  // Returns the index of the first match, so with duplicates the earliest line wins.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (EqualIgnoringCase(lines[i], folder)) return i;
  return std::nullopt;
}

}  // namespace lumora::bookmarks
