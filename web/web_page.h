#pragma once
// One page of a web album: the fixed 22-line page with its table of linked thumbnails.
// Every text is escaped and every file name percent-encoded; pages are UTF-8.
#include <optional>
#include <string>
#include <vector>

#include "imaging/core/pg_types.h"

namespace lumora::web {

struct TPageStyle {
  std::string Title, Header, Footer;
  TColor Background = 0xFFFFFF;
  TColor Text = 0x000000;
  std::string BackgroundImage;  // a file name in the web folder; empty: the colour
  bool ShowFrames = false;
  int Columns = 3, Rows = 2;
  std::string BaseName = "myphotos";  // of the page files
};

struct TPageCell {
  std::string Display, Thumbnail;   // file names in the web folder
  std::optional<std::string> Text;  // shown below the thumbnail (file name or caption)
  bool Written = true;              // false: no pictures; the cell holds the text only
};

// The page `page` (from 1) of `pageCount` with the cells of that page (at most
// Columns x Rows), each line ended by CR LF.
std::string PageText(const TPageStyle& style, int page, int pageCount, const std::vector<TPageCell>& cells);

}  // namespace lumora::web
