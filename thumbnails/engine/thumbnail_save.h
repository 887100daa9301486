#pragma once
// Saving thumbnails of chosen files as picture files: T x T tiles named prefix + the
// file's name up to its first full stop + the format's extension. Nothing a run writes
// replaces one of its sources; names that two sources would share within one run are
// numbered; an existing file is replaced only when the caller says so, and every file
// goes to a temporary name first. The run works on its own thread.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumora::thumbs {

struct TThumbnailSaveParams {
  int Size = 64;          // T: the saved tile is T x T
  std::string Extension;  // "bmp", "jpg", "tif", "png", "tga"
  std::string Folder;     // where the files go
  std::string Prefix = "thm_";
};

// "96 X 96" -> 96 (the number before the first space; 0 when there is none).
int SizeOfEntry(const std::string& entry);
// "PNG - Portable Network Graphics" -> "png" (its first three letters, lower case).
std::string ExtensionOfEntry(const std::string& entry);
// prefix + the name up to and including its first full stop + extension
// ("holiday.2001.jpg" -> "thm_holiday.png"; a name without a full stop gets one).
std::string ThumbnailFileName(const std::string& fileName, const std::string& prefix, const std::string& extension);

enum class TSaveStep {
  Write,     // the target is free
  Exists,    // a file of that name is there: ask before replacing it
  IsSource,  // the target is one of the run's sources: never written
};

struct TPlannedSave {
  std::string Source;
  std::string Target;
  TSaveStep Step = TSaveStep::Write;
  bool Replace = false;  // set by the caller for Exists after asking
};

// The targets of `sources` in order. A name an earlier source of the run already takes
// is numbered (thm_holiday1.png, ...); a target that is one of the sources (the same
// file, however it is named) is IsSource.
std::vector<TPlannedSave> PlanThumbnailSaves(const std::vector<std::string>& sources,
                                             const TThumbnailSaveParams& params);

enum class TSaveOutcome { Written, Skipped, Refused, ReadError, WriteError, Stopped };

struct TSaveReport {
  TPlannedSave Plan;
  TSaveOutcome Outcome = TSaveOutcome::Stopped;
  std::string Reason;
};

// Makes and writes one planned thumbnail on the calling thread.
TSaveReport SaveThumbnail(const TPlannedSave& plan, const TThumbnailSaveParams& params);

class TThumbnailSaveRun {
 public:
  TThumbnailSaveRun(std::vector<TPlannedSave> plans, TThumbnailSaveParams params);
  ~TThumbnailSaveRun();  // stops and waits
  TThumbnailSaveRun(const TThumbnailSaveRun&) = delete;
  TThumbnailSaveRun& operator=(const TThumbnailSaveRun&) = delete;

  void Stop() { stop_ = true; }
  void Wait();
  bool Finished() const { return finished_; }
  // 1-based number of the file being made, 0 before the first.
  int Current() const { return current_; }
  int Count() const { return int(plans_.size()); }
  const std::vector<TPlannedSave>& Plans() const { return plans_; }
  std::vector<TSaveReport> TakeReports();

 private:
  std::vector<TPlannedSave> plans_;
  TThumbnailSaveParams params_;
  std::atomic<bool> stop_{false}, finished_{false};
  std::atomic<int> current_{0};
  std::mutex mutex_;
  std::vector<TSaveReport> reports_;
  std::thread worker_;
};

}  // namespace lumora::thumbs
