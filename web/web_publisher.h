#pragma once
// Publishing an album as web pages: for every entry a thumbnail and a display image in the
// web folder, and one page per sheet of columns x rows thumbnails. A source picture is
// never deleted, replaced or written through a link, even when the web folder is the
// pictures' own folder; every file is written to a temporary name first. Entries that
// fail are listed in the report and publishing goes on.
#include <functional>
#include <string>
#include <vector>

#include "formats/album_file.h"
#include "web/web_images.h"
#include "web/web_page.h"

namespace lumora::web {

using album::TAlbumEntry;

enum class TCaptionOption { None = 0, Filename = 1, Caption = 2 };

struct TPublishSettings {
  int ThumbnailSize = 96;  // 32..256
  int MaxSize = 2000;      // 40..2000
  TJPEGOptions JPEG;
  TCaptionOption Captions = TCaptionOption::None;
  std::string Folder;  // the web folder
  std::string PageName = "myphotos.html";
  TPageStyle Style;            // BaseName and BackgroundImage are set by Publish
  std::string BackgroundFile;  // a picture copied into the web folder; empty: the colour
  bool RemoveLocation = true;  // a JPEG with GPS data is published without it, its pixels as they are
  int Threads = 0;             // entries written at once; 0: one per core
};

struct TPublishReport {
  std::vector<std::string> Failures;  // one line per failed entry or file
  int PagesWritten = 0;
  bool Cancelled = false;
  std::string FirstPage;  // the path of page 1, when written
};

// Both hooks may be called from several threads (one call at a time for Progress).
struct TPublishHooks {
  std::function<void(int done, int total)> Progress;
  std::function<bool()> Cancelled;  // asked before each entry
};

// "You need to have some image files added to the Album list!" and similar refusals are
// the caller's; Publish refuses only what it cannot do (its Failures say why).
TPublishReport Publish(const std::vector<TAlbumEntry>& entries, const TPublishSettings& settings,
                       const TPublishHooks& hooks = {});

}  // namespace lumora::web
