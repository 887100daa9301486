/*
 * Saves thumbnails in two steps. PlanThumbnailSaves maps each source to a target in the folder,
 * numbers names that clash within the run, and marks targets that are a source or already exist;
 * the caller then sets Replace on Exists plans. SaveThumbnail refuses IsSource, skips Exists plans
 * that are not to be replaced, and makes a T x T tile without the cache. It writes either through
 * WriteFileSafely (when replacing) or through WriteNew, whose rename never overwrites.
 * TThumbnailSaveRun does this on its own thread and gives exactly one report per plan.
 */
#include "thumbnails/engine/thumbnail_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "fileops/selection_rules.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "thumbnails/engine/thumbnail_maker.h"

namespace lumora::thumbs {
namespace {

namespace fs = std::filesystem;

// Examples: an empty folder gives the bare name; "/out/" and "/out" both give "/out/name".
std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The same file: one path, or two names of one existing file.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec)) return true;
  return fs::equivalent(a, b, ec);
}

// Writes `bytes` under `target` only when no file has that name (a temporary file in
// the folder, then a rename that never replaces).
void WriteNew(const std::string& target, const std::vector<std::uint8_t>& bytes) {
  // A new name of our own in the target's folder, made with the usual mode of new files.
  static std::atomic<unsigned> serial{0};
  // The temporary file sits in the target's folder so the rename stays on one filesystem. The pid
  // and a process-wide serial keep the names distinct across processes and threads.
  const std::string stem = fs::path(target).parent_path().string() + "/.lumora-save-" + std::to_string(getpid()) + "-";
  std::string temp;
  int fd = -1;
  // EEXIST moves on to the next serial, up to 100 tries; any other error stops the loop at once.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = stem + std::to_string(serial++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw EStreamError(std::strerror(errno));
  size_t done = 0;
  // Partial writes continue from where they stopped and EINTR is retried; a zero or failed write
  // leaves `done` short.
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  const int err = errno;
  // On any failure the temporary file is removed and the target is left untouched.
  if (close(fd) != 0 || done != bytes.size()) {
    unlink(temp.c_str());
    throw EStreamError(std::strerror(err));
  }
  if (!RenameNoReplace(temp, target)) {
    // errno is saved first because unlink may change it.
    const int renameError = errno;
    unlink(temp.c_str());
    throw EStreamError(std::strerror(renameError));
  }
}

}  // namespace

// Example: "96 X 96" gives "96", then 96. Text with a non-digit before the space, or an empty
// string, gives 0. A value over 100000 before the next digit also gives 0, which keeps int from
// overflowing ("1234567" gives 0).
int SizeOfEntry(const std::string& entry) {
  const std::string number = entry.substr(0, entry.find(' '));
  int value = 0;
  for (char c : number) {
    if (c < '0' || c > '9' || value > 100000) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string ExtensionOfEntry(const std::string& entry) { return ToLowerAscii(entry.substr(0, 3)); }

// Examples: "holiday.2001.jpg" gives "thm_holiday.png", "README" gives "thm_README.png", and
// ".bashrc" (full stop first) gives "thm_.png".
std::string ThumbnailFileName(const std::string& fileName, const std::string& prefix, const std::string& extension) {
  const size_t dot = fileName.find('.');
  const std::string stem = dot == std::string::npos ? fileName + "." : fileName.substr(0, dot + 1);
  return prefix + stem + extension;
}

std::vector<TPlannedSave> PlanThumbnailSaves(const std::vector<std::string>& sources,
                                             const TThumbnailSaveParams& params) {
  std::vector<TPlannedSave> plans;
  std::set<std::string> taken;
  for (const std::string& source : sources) {
    const std::string name = ThumbnailFileName(fs::path(source).filename().string(), params.Prefix, params.Extension);
    std::string target = Joined(params.Folder, name);
    // Only targets planned earlier in this run count here; files on disk are handled by the Exists
    // step instead.
    for (int round = 1; taken.count(target); ++round)
      target = Joined(params.Folder, fileops::AutoRenameCandidate(name, round));
    taken.insert(target);
    TPlannedSave plan{source, target};
    std::error_code ec;
    bool isSource = false;
    // Each target is checked against every source of the run, not only its own. A match becomes
    // IsSource whatever Replace later says.
    for (const std::string& other : sources) isSource = isSource || SameFile(target, other);
    if (isSource) plan.Step = TSaveStep::IsSource;
    else if (fs::exists(fs::symlink_status(target, ec))) plan.Step = TSaveStep::Exists;
    plans.push_back(std::move(plan));
  }
  return plans;
}

TSaveReport SaveThumbnail(const TPlannedSave& plan, const TThumbnailSaveParams& params) {
  TSaveReport report{plan, TSaveOutcome::Stopped, {}};
  if (plan.Step == TSaveStep::IsSource) {
    report.Outcome = TSaveOutcome::Refused;
    return report;
  }
  if (plan.Step == TSaveStep::Exists && !plan.Replace) {
    report.Outcome = TSaveOutcome::Skipped;
    return report;
  }
  TThumbnailOptions options;
  // Only the tile size is set, so the cache is neither read nor written.
  options.Tile.Size = params.Size;
  TThumbnail made = MakeThumbnail(plan.Source, options);
  if (made.Failed) {
    report.Outcome = TSaveOutcome::ReadError;
    report.Reason = made.Error;
    return report;
  }
  try {
    // Without Replace, the picture is encoded into memory first, so no file is created when
    // encoding fails.
    if (plan.Replace) {
      WriteFileSafely(plan.Target, [&](TStream& stream) { SaveGraphic(*made.Tile, stream, params.Extension); });
    } else {
      TMemoryStream stream;
      SaveGraphic(*made.Tile, stream, params.Extension);
      WriteNew(plan.Target, stream.bytes());
    }
    report.Outcome = TSaveOutcome::Written;
  } catch (const std::exception& e) {
    report.Outcome = TSaveOutcome::WriteError;
    report.Reason = e.what();
  }
  return report;
}

TThumbnailSaveRun::TThumbnailSaveRun(std::vector<TPlannedSave> plans, TThumbnailSaveParams params)
    : plans_(std::move(plans)), params_(std::move(params)) {
  // Starts at construction. After Stop, every remaining plan is still reported, as Stopped,
  // without any work being done.
  worker_ = std::thread([this] {
    for (size_t i = 0; i < plans_.size(); ++i) {
      TSaveReport report{plans_[i], TSaveOutcome::Stopped, {}};
      if (!stop_) {
        current_ = int(i) + 1;
        report = SaveThumbnail(plans_[i], params_);
      }
      std::lock_guard lock(mutex_);
      reports_.push_back(std::move(report));
    }
    // Set after the last report is queued, so a caller that sees Finished and then calls
    // TakeReports gets all of them.
    finished_ = true;
  });
}

// Stopping first means the join waits only for the file in progress.
TThumbnailSaveRun::~TThumbnailSaveRun() {
  Stop();
  Wait();
}

void TThumbnailSaveRun::Wait() {
  if (worker_.joinable()) worker_.join();
}

std::vector<TSaveReport> TThumbnailSaveRun::TakeReports() {
  std::lock_guard lock(mutex_);
  return std::exchange(reports_, {});
}

}  // namespace lumora::thumbs
