#include "web/web_publisher.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <utility>

#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "imaging/processing/rotated_load.h"
#include "imaging/processing/upright_load.h"
#include "web/web_names.h"

namespace lumora::web {

namespace {

using TFileId = std::pair<dev_t, ino_t>;

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool FileIdOf(const std::string& path, TFileId& id) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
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
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    for (const TAlbumEntry& entry : entries) {
      TFileId id;
      if (FileIdOf(entry.FileName, id)) sources_.insert(id);
    }
  }

  TPublishReport Run() {
    if (!Prepare()) return std::move(report_);
    const TPageStyle& style = style_;
    const int sheet = std::max(1, style.Columns) * std::max(1, style.Rows);
    const int pages = PageCount(int(entries_.size()), style.Columns, style.Rows);
    size_t next = 0;
    for (int page = 1; page <= pages; ++page) {
      std::vector<TPageCell> cells;
      for (int i = 0; i < sheet && next < entries_.size(); ++i, ++next) {
        if (hooks_.Cancelled && hooks_.Cancelled()) {
          report_.Cancelled = true;
          return std::move(report_);
        }
        cells.push_back(PublishEntry(entries_[next], names_[next]));
        if (hooks_.Progress) hooks_.Progress(int(next + 1), int(entries_.size()));
      }
      const std::string path = folder_ + PageFileName(style.BaseName, page, pages);
      if (IsSource(path)) {
        report_.Failures.push_back("Error writing file: " + path);
        continue;
      }
      try {
        const std::string text = PageText(style, page, pages, cells);
        WriteFileSafely(path, [&](TStream& s) { s.Write(text.data(), text.size()); });
        ++report_.PagesWritten;
        if (page == 1) report_.FirstPage = path;
      } catch (const std::exception& e) {
        report_.Failures.push_back("Error writing file: " + path + " (" + e.what() + ")");
      }
    }
    return std::move(report_);
  }

 private:
  bool IsSource(const std::string& path) const {
    TFileId id;
    return FileIdOf(path, id) && sources_.count(id) > 0;
  }

  bool Prepare() {
    if (!IsValidPageName(settings_.PageName)) {
      report_.Failures.push_back("Invalid page name " + settings_.PageName);
      return false;
    }
    std::error_code error;
    std::filesystem::create_directories(settings_.Folder, error);
    if (!std::filesystem::is_directory(settings_.Folder, error)) {
      report_.Failures.push_back("Cannot create " + settings_.Folder);
      return false;
    }
    style_ = settings_.Style;
    style_.BaseName = PageBaseName(settings_.PageName);
    style_.BackgroundImage.clear();
    if (!settings_.BackgroundFile.empty()) CopyBackground();
    std::vector<std::string> files;
    for (const TAlbumEntry& entry : entries_) files.push_back(entry.FileName);
    // Writing over a link replaces its target, which may be any file of the user's.
    names_ = AssignNames(files, [&](const std::string& name) {
      return name == style_.BackgroundImage || IsSource(folder_ + name) || IsLink(folder_ + name);
    });
    return true;
  }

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

  TPageCell PublishEntry(const TAlbumEntry& entry, const TPublishedNames& names) {
    TPageCell cell{names.Display, names.Thumbnail, {}, true};
    if (settings_.Captions == TCaptionOption::Filename) cell.Text = names.Display;
    if (settings_.Captions == TCaptionOption::Caption) cell.Text = Trimmed(entry.Caption);
    const auto fail = [&](const std::string& message) {
      report_.Failures.push_back(message);
      cell.Written = false;
      if (!cell.Text) cell.Text = NameOf(entry.FileName);
      return cell;
    };
    const int turns = ((entry.QuarterTurns % 4) + 4) % 4;
    std::unique_ptr<TPixelGraphic> picture;
    try {
      picture = LoadRotatedImage(entry.FileName, turns == 0 ? 360 : turns * 90);
      if (!picture || picture->GetEmpty()) throw EStreamError("no picture");
    } catch (const std::exception& e) {
      return fail("Error loading file " + entry.FileName + " (" + e.what() + ")");
    }
    const std::string thumbnailPath = folder_ + names.Thumbnail;
    try {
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
      facts.DropLocation = settings_.RemoveLocation && facts.JPEGContent && CarriesLocation(entry.FileName);
      switch (ChooseDisplayAction(facts, settings_.MaxSize)) {
        case TDisplayAction::Copy: CopyFileSafely(entry.FileName, displayPath); break;
        case TDisplayAction::Save: {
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

  const std::vector<TAlbumEntry>& entries_;
  const TPublishSettings& settings_;
  const TPublishHooks& hooks_;
  std::string folder_;
  std::set<TFileId> sources_;
  TPageStyle style_;
  std::vector<TPublishedNames> names_;
  TPublishReport report_;
};

}  // namespace

TPublishReport Publish(const std::vector<TAlbumEntry>& entries, const TPublishSettings& settings,
                       const TPublishHooks& hooks) {
  return TPublisher(entries, settings, hooks).Run();
}

}  // namespace lumora::web
