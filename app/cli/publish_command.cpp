// `lumora-cli publish`: an album as web pages, by the same publisher as the web album
// wizard and with its defaults, for scripts.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "formats/album_file.h"
#include "web/web_publisher.h"

namespace lumora::cli {

// Options and positional arguments may be mixed, and the two positionals are the album file and
// the output folder. Returns 0 only when publishing reported no failures and wrote at least one
// page, and 1 otherwise; bad usage throws TUsageError.
int Publish(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> paths;
  web::TPublishSettings settings;
  // A value of 0 for columns or rows, and -1 for captions, means the album header's value is used;
  // IntOption's ranges and the captions mapping never yield these.
  int columns = 0, rows = 0, captions = -1;
  bool frames = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--thumb-size") settings.ThumbnailSize = IntOption(args, i, 32, 256);
    else if (a == "--max-size") settings.MaxSize = IntOption(args, i, 40, 2000);
    else if (a == "--quality") settings.JPEG.Quality = IntOption(args, i, 10, 100);
    else if (a == "--sharpen") settings.JPEG.SharpenAmount = IntOption(args, i, 40, 80);
    else if (a == "--no-sharpen") settings.JPEG.Sharpen = false;
    else if (a == "--no-progressive") settings.JPEG.Progressive = false;
    else if (a == "--columns") columns = IntOption(args, i, 1, 100);
    else if (a == "--rows") rows = IntOption(args, i, 1, 100);
    else if (a == "--frames") frames = true;
    else if (a == "--captions") {
      const std::string& v = OptionValue(args, i);
      // none, filename and caption become 0, 1 and 2; -2 marks any other value.
      captions = v == "none" ? 0 : v == "filename" ? 1 : v == "caption" ? 2 : -2;
      if (captions == -2) throw TUsageError{"--captions takes none, filename or caption"};
    } else if (a == "--page-name") settings.PageName = OptionValue(args, i);
    else if (a == "--title") settings.Style.Title = OptionValue(args, i);
    else if (a == "--header") settings.Style.Header = OptionValue(args, i);
    else if (a == "--footer") settings.Style.Footer = OptionValue(args, i);
    else if (a.starts_with("--")) throw TUsageError{"unknown option " + a};
    else paths.push_back(a);
  }
  if (paths.size() != 2) throw TUsageError{"publish needs ALBUM and DIR"};
  const album::TAlbumReadResult album = album::ReadAlbumFile(paths[0]);
  if (!album.Album) {
    err << paths[0] << ": " << album::AlbumFaultText(album.Fault, album.Detail) << "\n";
    return 1;
  }
  if (album.Album->Entries.empty()) {
    err << "You need to have some image files added to the Album list!\n";
    return 1;
  }
  const album::TAlbumHeader& header = album.Album->Header;
  settings.Folder = paths[1];
  settings.Style.Columns = columns ? columns : header.Columns;
  settings.Style.Rows = rows ? rows : header.Rows;
  // --frames can only turn frames on; it cannot hide frames that the header asks for.
  settings.Style.ShowFrames = frames || header.PrintFrames;
  // The header's CaptionOption is clamped to 0..2: 5 becomes 2 here, and -1 becomes 0 on the next
  // line.
  const int option = captions >= 0 ? captions : std::min(header.CaptionOption, 2);
  settings.Captions = web::TCaptionOption(std::max(0, option));
  const web::TPublishReport report = web::Publish(album.Album->Entries, settings);
  // Every failure goes to err, and the first page is still printed to out when it is set.
  for (const std::string& failure : report.Failures) err << failure << "\n";
  if (!report.FirstPage.empty()) out << report.FirstPage << "\n";
  return report.Failures.empty() && report.PagesWritten > 0 ? 0 : 1;
}

}  // namespace lumora::cli
