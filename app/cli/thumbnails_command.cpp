// `lumora-cli thumbnails`: the thumbnail explorer's tiles for every picture of a folder,
// made by the same engine (the desktop's thumbnail cache, both cores), for scripts and
// benchmarks.
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "imaging/core/registry.h"
#include "imaging/core/safe_file.h"
#include "thumbnails/engine/thumbnail_cache.h"
#include "thumbnails/engine/thumbnail_png.h"
#include "thumbnails/engine/thumbnail_run.h"

namespace lumora::cli {
namespace {

constexpr int kMinSize = 16, kMaxSize = 256;

// The regular files of `dir` that a reader is registered for, by name.
std::vector<std::string> PictureFiles(const std::string& dir) {
  // Collects the lower-cased extensions of all registered readers. Only the folder's top level is
  // listed, an entry whose type cannot be read is skipped, and a folder that cannot be listed
  // throws. Sorting by full path fixes each file's index.
  std::set<std::string> extensions;
  for (const auto& reader : FileFormatReaders()) extensions.insert(ToLowerAscii(reader->Extension));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::error_code ec;
    if (entry.is_regular_file(ec) && extensions.count(FileExtensionLower(entry.path().filename().string())))
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// Also used by the publish command. The option's name is read before OptionValue is called, and
// the whole value must be a decimal int within low..high inclusive, so "--size 300" fails.
int IntOption(const std::vector<std::string>& args, size_t& i, int low, int high) {
  const std::string& name = args[i];
  const std::string& text = OptionValue(args, i);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    throw TUsageError{name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  return value;
}

int Thumbnails(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> paths;
  thumbs::TThumbnailOptions options;
  bool useCache = true, freedesktop = false;
  // Stays 0 unless --threads is given, and is passed to the run as it is.
  int threads = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--size") options.Tile.Size = IntOption(args, i, kMinSize, kMaxSize);
    else if (a == "--threads") threads = IntOption(args, i, 1, 64);
    else if (a == "--no-cache") useCache = false;
    else if (a == "--freedesktop") freedesktop = true;
    else if (a.starts_with("--")) throw TUsageError{"unknown option " + a};
    else paths.push_back(a);
  }
  if (paths.size() != 2) throw TUsageError{"thumbnails needs DIR and OUTDIR"};
  const std::string& dir = paths[0];
  const std::string& outDir = paths[1];

  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    err << dir << ": not a folder\n";
    return 1;
  }
  // Errors from create_directories are ignored; the directory check after it decides.
  std::filesystem::create_directories(outDir, ec);
  if (!std::filesystem::is_directory(outDir, ec)) {
    err << outDir << ": cannot make the folder\n";
    return 1;
  }

  // --freedesktop: OUTDIR is the cache the entries go to, and no tiles are written.
  const thumbs::TThumbnailCache cache(freedesktop ? outDir : useCache ? thumbs::DefaultCacheRoot() : "");
  // --freedesktop overrides --size whatever their order.
  if (freedesktop) options.Tile.Size = thumbs::kNormalFolder.Size;
  // The run is declared after cache, so it is destroyed first while it still holds this pointer.
  options.Cache = &cache;

  std::vector<std::string> files;
  try {
    files = PictureFiles(dir);
  } catch (const std::exception& e) {
    err << dir << ": " << e.what() << "\n";
    return 1;
  }
  std::vector<thumbs::TThumbnailItem> items;
  // Each item's id is the file's index in files, which write uses to find its name.
  for (size_t k = 0; k < files.size(); ++k) items.push_back({k, files[k]});

  int status = 0;
  std::mutex mutex;
  std::condition_variable wake;
  bool news = false;
  // The callback sets news under the lock before notifying, so a notice that comes before the wait
  // below is not lost.
  thumbs::TThumbnailRun run(std::move(items), options, threads, [&] {
    std::lock_guard lock(mutex);
    news = true;
    wake.notify_one();
  });
  run.Start();
  // The tiles are written here while the workers make the next ones.
  auto write = [&](thumbs::TThumbnailDone& done) {
    const std::string& file = files[done.Id];
    if (done.Thumbnail.Failed) {
      err << file << ": " << done.Thumbnail.Error << "\n";
      status = 1;
    }
    if (freedesktop) return;
    // "a.jpg" becomes OUTDIR/a.jpg.png, so a.jpg and a.png do not collide.
    const std::string target = outDir + "/" + std::filesystem::path(file).filename().string() + ".png";
    try {
      // A write error is reported for that file alone, and the loop goes on with the others.
      WriteFileSafely(target, [&](TStream& stream) { thumbs::WriteThumbnailPng(stream, *done.Thumbnail.Tile); });
    } catch (const std::exception& e) {
      err << target << ": " << e.what() << "\n";
      status = 1;
    }
  };
  while (!run.Finished()) {
    {
      std::unique_lock lock(mutex);
      // Results are taken after the lock is released, so the callback is not held up while tiles
      // are written.
      wake.wait(lock, [&] { return news; });
      news = false;
    }
    for (auto& done : run.TakeResults()) write(done);
  }
  run.Wait();
  // Results that arrived after the last take are written here.
  for (auto& done : run.TakeResults()) write(done);
  // The count includes pictures that failed.
  out << files.size() << " pictures\n";
  return status;
}

}  // namespace lumora::cli
