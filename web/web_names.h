#pragma once
// The names of a web album's files: pages, display images and thumbnails. Every display
// name is unique within one publication (also ignoring case, for servers that ignore it)
// and never a name the caller reports as taken, such as a source picture in the web folder.
#include <functional>
#include <string>
#include <vector>

namespace lumora::web {

// Pages needed for `entries` at columns x rows per page (both at least 1).
int PageCount(int entries, int columns, int rows);

// The page name up to its first full stop ("myphotos.html" -> "myphotos").
std::string PageBaseName(const std::string& pageName);

// Whether the page name gives usable page files: a non-empty base name, no folder part.
bool IsValidPageName(const std::string& pageName);

// Page `page` (from 1) of `pageCount`: base + ".html" for one page, else base_N.html.
std::string PageFileName(const std::string& base, int page, int pageCount);

// The file's name without folder, cut before its first full stop, with ".jpg":
// "/p/holiday.photo.png" -> "holiday.jpg". A name that is all extension (".png") gives
// "picture.jpg".
std::string DisplayName(const std::string& fileName);

inline std::string ThumbnailName(const std::string& displayName) { return "tm_" + displayName; }

struct TPublishedNames {
  std::string Display;    // "holiday.jpg"
  std::string Thumbnail;  // "tm_holiday.jpg"
  bool operator==(const TPublishedNames&) const = default;
};

// Display and thumbnail names for the files in album order. A name already given, or one
// that `taken` refuses, gets "_2", "_3", ... before ".jpg" until both of its names are free.
std::vector<TPublishedNames> AssignNames(const std::vector<std::string>& fileNames,
                                         const std::function<bool(const std::string&)>& taken = {});

}  // namespace lumora::web
