#pragma once
// The bookmark file "bookmrks.dat": plain text, one folder per line, in menu order, no
// header. Lines end in CR LF (as written) or LF (as edited by hand); both read the same.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::bookmarks {

// The largest bookmark file that is read; a larger one is not taken as bookmarks (and is
// never written over, see the platform's bookmark store).
inline constexpr std::size_t kMaxBookmarkFileBytes = 16u << 20;

// The lines of the file in order. A last line without its end counts; the end of the
// text after a line end starts no line. Empty lines are kept (an empty menu item).
std::vector<std::string> ParseBookmarks(std::string_view text);
// The lines, each followed by CR LF.
std::string SerializeBookmarks(const std::vector<std::string>& lines);

// Whether a folder can be stored as one line (no line break, no NUL).
bool IsStorableBookmark(std::string_view folder);

}  // namespace lumora::bookmarks
