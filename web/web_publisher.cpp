/*
 * Publishes an album as web pages. TPublisher first checks the page name and folder, copies the
 * background and assigns display and thumbnail names. Then, page by page, it writes the entries'
 * images on worker threads and afterwards writes the page file. Source pictures are identified by
 * device and inode, gathered in the constructor. Names that would hit a source, a link or the
 * background are refused while names are assigned, and a page path that resolves to a source is
 * skipped. Failures go into the report and the run goes on; only a failed Prepare or a
 * cancellation ends it early.
 */
#include "web/web_publisher.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "imaging/processing/rotated_load.h"
#include "imaging/processing/upright_load.h"
#include "web/web_names.h"

namespace lumora::web {

namespace {

using TFileId = std::pair<dev_t, ino_t>;

// lstat does not follow the link, so this is true for a link even when its target is missing.
bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// stat follows links, so a link and its target give the same id; a missing file gives false and
// leaves id unchanged.
bool FileIdOf(const std::string& path, TFileId& id) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // Only spaces and tabs are cut, from both ends; a text that is all blanks gives an empty string.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class TPublisher {
 public:
  TPublisher(const std::vector<TAlbumEntry>& entries, const TPublishSettings& settings, const TPublishHooks& hooks)
      : entries_(entries), settings_(settings), hooks_(hooks) {
    folder_ = settings.Folder;
    // The slash lets names be appended directly; an empty Folder stays empty, so the paths are
    // relative.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    for (const TAlbumEntry& entry : entries) {
      TFileId id;
      // An entry whose file cannot be stat'ed adds no id.
      if (FileIdOf(entry.FileName, id)) sources_.insert(id);
    }
  }

  TPublishReport Run() {
    if (!Prepare()) return std::move(report_);
    const TPageStyle& style = style_;
    const int sheet = std::max(1, style.Columns) * std::max(1, style.Rows);
    const int pages = PageCount(int(entries_.size()), style.Columns, style.Rows);
    for (int page = 1; page <= pages; ++page) {
      // With 3 x 2 and 8 entries, page 2 starts at 6 and holds min(6, 8 - 6) = 2 entries; with no
      // entries, pages is 0 and the loop never runs.
      const size_t first = size_t(page - 1) * size_t(sheet);
      const size_t count = std::min(size_t(sheet), entries_.size() - first);
      std::vector<TPageCell> cells;
      if (!PublishEntries(first, count, cells)) {
        report_.Cancelled = true;
        return std::move(report_);
      }
      const std::string path = folder_ + PageFileName(style.BaseName, page, pages);
      // A page path that is a source picture is reported and left alone, and the later pages are
      // still written.
      if (IsSource(path)) {
        report_.Failures.push_back("Error writing file: " + path);
        continue;
      }
      try {
        const std::string text = PageText(style, page, pages, cells);
        WriteFileSafely(path, [&](TStream& s) { s.Write(text.data(), text.size()); });
        ++report_.PagesWritten;
        // FirstPage is set only when page 1 was actually written.
        if (page == 1) report_.FirstPage = path;
      } catch (const std::exception& e) {
        report_.Failures.push_back("Error writing file: " + path + " (" + e.what() + ")");
      }
    }
    return std::move(report_);
  }

 private:
  // The entries [first, first + count) of one page, on up to settings.Threads threads;
  // cells and failures come out in album order whatever the threads. False when
  // cancelled before every entry was written.
  bool PublishEntries(size_t first, size_t count, std::vector<TPageCell>& cells) {
    // Each index has its own slot in cells and failures, so workers write without a lock and the
    // results stay in album order.
    cells.assign(count, {});
    std::vector<std::string> failures(count);
    std::atomic<size_t> next{0};
    std::atomic<bool> cancelled{false};
    std::mutex progress;
    const auto work = [&] {
      // next++ hands each index to exactly one thread; once any thread sets cancelled, the others
      // stop at their next check.
      for (size_t i; !cancelled && (i = next++) < count;) {
        if (hooks_.Cancelled && hooks_.Cancelled()) {
          cancelled = true;
          break;
        }
        cells[i] = PublishEntry(entries_[first + i], names_[first + i], failures[i]);
        // The lock serialises done_ and the Progress calls; done_ keeps counting across pages,
        // against the total of all entries.
        const std::lock_guard<std::mutex> lock(progress);
        ++done_;
        if (hooks_.Progress) hooks_.Progress(done_, int(entries_.size()));
      }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Threads 0 on 8 cores with a page of 6 entries gives 6 threads, the calling thread being one
    // of them; hardware_concurrency returning 0 counts as 1.
    const size_t threads = std::min<size_t>(count, settings_.Threads > 0 ? unsigned(settings_.Threads) : cores);
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    // Failures are gathered only after every helper has joined, so they come out in album order.
    for (const std::string& failure : failures)
      if (!failure.empty()) report_.Failures.push_back(failure);
    return !cancelled;
  }

  bool IsSource(const std::string& path) const {
    TFileId id;
    return FileIdOf(path, id) && sources_.count(id) > 0;
  }

  // Only an invalid page name or a folder that cannot be made stops the run here; a failed
  // background copy is only reported.
  bool Prepare() {
    if (!IsValidPageName(settings_.PageName)) {
      report_.Failures.push_back("Invalid page name " + settings_.PageName);
      return false;
    }
    std::error_code error;
    // The error_code overloads keep filesystem errors from throwing; is_directory alone decides
    // whether the run can go on.
    std::filesystem::create_directories(settings_.Folder, error);
    if (!std::filesystem::is_directory(settings_.Folder, error)) {
      report_.Failures.push_back("Cannot create " + settings_.Folder);
      return false;
    }
    style_ = settings_.Style;
    style_.BaseName = PageBaseName(settings_.PageName);
    // Only a background copied by CopyBackground is used, never one given in the style.
    style_.BackgroundImage.clear();
    if (!settings_.BackgroundFile.empty()) CopyBackground();
    std::vector<std::string> files;
    for (const TAlbumEntry& entry : entries_) files.push_back(entry.FileName);
    // Writing over a link replaces its target, which may be any file of the user's.
    names_ = AssignNames(files, [&](const std::string& name) {
      // A refused name pushes the entry on to its next suffix, so no display or thumbnail
      // overwrites the background, a source or a link.
      return name == style_.BackgroundImage || IsSource(folder_ + name) || IsLink(folder_ + name);
    });
    return true;
  }

  // Copies the background file to "bg_" plus its name. If the target already is the same file,
  // nothing is copied and it is used. If the target is a source, nothing is written and the page
  // keeps the colour.
  void CopyBackground() {
    const std::string name = "bg_" + NameOf(settings_.BackgroundFile);
    const std::string target = folder_ + name;
    TFileId from, to;
    const bool same = FileIdOf(settings_.BackgroundFile, from) && FileIdOf(target, to) && from == to;
    try {
      if (!same && !IsSource(target)) CopyFileSafely(settings_.BackgroundFile, target);
      style_.BackgroundImage = same ? name : (IsSource(target) ? std::string() : name);
    } catch (const std::exception& e) {
      report_.Failures.push_back("Error writing file: " + target + " (" + e.what() + ")");
    }
  }

  // Writes the entry's thumbnail and display image; `failure` gets the reason when one
  // of them could not be written. Called on several threads at once.
  TPageCell PublishEntry(const TAlbumEntry& entry, const TPublishedNames& names, std::string& failure) const {
    TPageCell cell{names.Display, names.Thumbnail, {}, true};
    if (settings_.Captions == TCaptionOption::Filename) cell.Text = names.Display;
    if (settings_.Captions == TCaptionOption::Caption) cell.Text = Trimmed(entry.Caption);
    const auto fail = [&](const std::string& message) {
      failure = message;
      cell.Written = false;
      // A failed entry still gets a cell with text (its source name when no caption was chosen),
      // so the page shows text in its place.
      if (!cell.Text) cell.Text = NameOf(entry.FileName);
      return cell;
    };
    // Brings any turn count, negative too, into 0..3: -1 gives 3 and 5 gives 1.
    const int turns = ((entry.QuarterTurns % 4) + 4) % 4;
    std::unique_ptr<TPixelGraphic> picture;
    try {
      picture = LoadRotatedImage(entry.FileName, turns == 0 ? 360 : turns * 90);
      // A missing or empty picture becomes an exception, so it is reported like a load failure.
      if (!picture || picture->GetEmpty()) throw EStreamError("no picture");
    } catch (const std::exception& e) {
      return fail("Error loading file " + entry.FileName + " (" + e.what() + ")");
    }
    const std::string thumbnailPath = folder_ + names.Thumbnail;
    try {
      // The thumbnail is written first; if it fails, the display image is not attempted.
      auto thumbnail = ReducedPicture(
          *picture, ScaledToSide(picture->Width(), picture->Height(), settings_.ThumbnailSize), settings_.JPEG);
      WriteJPEGFile(*thumbnail, thumbnailPath, settings_.JPEG);
    } catch (const std::exception& e) {
      return fail("Error writing file: " + thumbnailPath + " (" + e.what() + ")");
    }
    const std::string displayPath = folder_ + names.Display;
    try {
      TDisplayFacts facts;
      facts.JPEGContent = HasJPEGContent(entry.FileName);
      facts.Turned = turns != 0 || (facts.JPEGContent && StoredOrientation(entry.FileName) != 1);
      facts.Width = picture->Width();
      facts.Height = picture->Height();
      // Location is dropped only when RemoveLocation is set and the file has JPEG content that
      // carries it.
      facts.DropLocation = settings_.RemoveLocation && facts.JPEGContent && CarriesLocation(entry.FileName);
      switch (ChooseDisplayAction(facts, settings_.MaxSize)) {
        case TDisplayAction::Copy: CopyFileSafely(entry.FileName, displayPath); break;
        case TDisplayAction::CopyWithoutLocation:
          if (CopyWithoutLocation(entry.FileName, displayPath)) break;
          [[fallthrough]];  // segments that cannot be walked: the picture is encoded again
        case TDisplayAction::Save: {
          // Sharpening is turned off only for the full-size ReducedPicture; WriteJPEGFile still
          // gets the caller's unchanged options.
          TJPEGOptions plain = settings_.JPEG;
          plain.Sharpen = false;
          auto full = ReducedPicture(*picture, {picture->Width(), picture->Height()}, plain);
          WriteJPEGFile(*full, displayPath, settings_.JPEG);
          break;
        }
        case TDisplayAction::Reduce: {
          auto reduced = ReducedPicture(*picture, ScaledToSide(picture->Width(), picture->Height(), settings_.MaxSize),
                                        settings_.JPEG);
          WriteJPEGFile(*reduced, displayPath, settings_.JPEG);
          break;
        }
      }
    } catch (const std::exception& e) {
      return fail("Error writing file: " + displayPath + " (" + e.what() + ")");
    }
    return cell;
  }

  // These are references, so the entries, settings and hooks must outlive the publisher; Publish
  // keeps them alive by running it within one call.
  const std::vector<TAlbumEntry>& entries_;
  const TPublishSettings& settings_;
  const TPublishHooks& hooks_;
  std::string folder_;
  std::set<TFileId> sources_;
  TPageStyle style_;
  std::vector<TPublishedNames> names_;
  TPublishReport report_;
  int done_ = 0;  // entries published so far
};

}  // namespace

TPublishReport Publish(const std::vector<TAlbumEntry>& entries, const TPublishSettings& settings,
                       const TPublishHooks& hooks) {
  return TPublisher(entries, settings, hooks).Run();
}

}  // namespace lumora::web
