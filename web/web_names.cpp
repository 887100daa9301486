/*
 * Works out the file names of a web album: how many pages a sheet size needs, the page file names
 * built from a base name, and a display name and a thumbnail name for each picture. AssignNames
 * goes through the files in order. For each file it tries the stem, then the stem with "_2", "_3"
 * and so on. It keeps a lower-case set of every name already given, so earlier entries and the
 * caller's taken check both push a later entry on to the next suffix.
 */
#include "web/web_names.h"

#include <algorithm>
#include <set>

#include "imaging/core/registry.h"

namespace lumora::web {

int PageCount(int entries, int columns, int rows) {
  // Each factor is raised to at least 1, and the product is formed in long long, so it cannot
  // overflow int.
  const long long sheet = std::max(1LL, 1LL * std::max(1, columns) * std::max(1, rows));
  // This is ceiling division with negative entries counted as 0: 7 entries at 3 x 2 give (7 + 5) /
  // 6 = 2 pages, and 0 entries give 0 pages.
  return int((std::max(0, entries) + sheet - 1) / sheet);
}

// With no full stop, find returns npos and substr keeps the whole name; a leading full stop gives
// an empty base.
std::string PageBaseName(const std::string& pageName) { return pageName.substr(0, pageName.find('.')); }

bool IsValidPageName(const std::string& pageName) {
  return !PageBaseName(pageName).empty() && pageName.find('/') == std::string::npos;
}

std::string PageFileName(const std::string& base, int page, int pageCount) {
  if (pageCount <= 1) return base + ".html";
  return base + "_" + std::to_string(page) + ".html";
}

namespace {

std::string Stem(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const std::string stem = name.substr(0, name.find('.'));
  return stem.empty() ? std::string("picture") : stem;
}

}  // namespace

std::string DisplayName(const std::string& fileName) { return Stem(fileName) + ".jpg"; }

std::vector<TPublishedNames> AssignNames(const std::vector<std::string>& fileNames,
                                         const std::function<bool(const std::string&)>& taken) {
  std::set<std::string> used;  // lower case
  std::vector<TPublishedNames> names;
  names.reserve(fileNames.size());
  for (const std::string& fileName : fileNames) {
    const std::string stem = Stem(fileName);
    // The loop ends only when both names are free; n = 1 has no suffix, so a second "a.png"
    // becomes "a_2.jpg".
    for (int n = 1;; ++n) {
      const std::string display = (n == 1 ? stem : stem + "_" + std::to_string(n)) + ".jpg";
      const std::string thumbnail = ThumbnailName(display);
      const std::string d = ToLowerAscii(display), t = ToLowerAscii(thumbnail);
      // Checking the thumbnail name as well keeps a display name like "tm_x.jpg" from clashing
      // with the thumbnail of "x.jpg", also when the two differ only in case.
      if (used.count(d) || used.count(t)) continue;
      if (taken && (taken(display) || taken(thumbnail))) continue;
      used.insert(d);
      used.insert(t);
      names.push_back({display, thumbnail});
      break;
    }
  }
  return names;
}

}  // namespace lumora::web
