#pragma once
// One flow for moving or copying a list of files into a folder: files dropped on a window,
// the file manager's "Move to..." and "Copy to...", and the batch tools. Each file is
// checked (a taken name, an empty or missing source), moved or copied without replacing
// anything, and reported in order; the reports decide what the windows select afterwards.
// It runs on the calling thread (RunTransfers) or on a worker (TTransferRun) with byte
// progress and Stop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fileops/file_ops.h"

namespace lumora::fileops {

struct TTransferRules {
  TTransfer kind = TTransfer::Copy;
  // A taken name is replaced by the next free AutoRenameCandidate; without it the file is
  // skipped as NameTaken.
  bool autoRename = false;
  // A source that is gone is reported as Empty (drops, which name what they were given);
  // without it, it is skipped as Missing, in silence.
  bool missingIsEmpty = true;
};

enum class TTransferOutcome {
  Arrived,    // the file is at `target`
  NameTaken,  // `target` was taken: skipped
  Empty,      // the source is empty or a folder (or gone, with missingIsEmpty): skipped
  Missing,    // the source is gone: skipped
  Failed,     // the move or copy failed: `result` says why
  Stopped,    // Stop came before or during this file: it is where it was
};

struct TTransferReport {
  std::string source;
  std::string target;  // the path the file went to, or the name that was taken
  TTransferOutcome outcome = TTransferOutcome::Failed;
  TFileOpResult result;
};

// Progress and Stop of a run, shared between the thread that runs it and the one that
// shows it.
struct TTransferMonitor {
  std::atomic<bool> stop{false};
  std::atomic<int> file{0};  // 1-based index of the file being transferred, 0 before the first
  std::atomic<int> files{0};
  std::atomic<std::int64_t> bytesDone{0};  // whole files behind plus the bytes of the current copy
  std::atomic<std::int64_t> bytesTotal{0};
};

// The checks a file goes through before it is touched: NameTaken, Empty or Missing when it
// would be skipped, Arrived when it would be moved or copied (which may still fail). Drop
// targets use it to tell the drag source whether anything would be taken.
TTransferOutcome CheckBeforeTransfer(const std::string& source, const std::string& folder, const TTransferRules& rules);

// Moves or copies one file into `folder` by the rules.
TTransferReport TransferFile(const std::string& source, const std::string& folder, const TTransferRules& rules,
                             const TCopyControl* control = nullptr);

// Transfers `sources` into `folder` one after the other on the calling thread, handing
// each report to `onReport` as it is made. Leftover temporary copies of killed runs in
// `folder` are removed first. After Stop every file left is reported Stopped.
std::vector<TTransferReport> RunTransfers(const std::vector<std::string>& sources, const std::string& folder,
                                          const TTransferRules& rules, TTransferMonitor* monitor = nullptr,
                                          const std::function<void(const TTransferReport&)>& onReport = {});

// What a window selects after a run: the file name of the last file that arrived, and the
// source file name of the last one skipped because its name was taken ("" for none).
struct TTransferSelection {
  std::string arrived;
  std::string clashed;
};
TTransferSelection SelectionAfter(const std::vector<TTransferReport>& reports);

// RunTransfers on a worker thread; the window polls the progress and takes the reports.
class TTransferRun {
 public:
  TTransferRun(std::vector<std::string> sources, std::string folder, TTransferRules rules);
  ~TTransferRun();  // stops the run and waits for the worker
  TTransferRun(const TTransferRun&) = delete;
  TTransferRun& operator=(const TTransferRun&) = delete;

  void Stop() { monitor_.stop = true; }
  bool Finished() const { return finished_; }
  void Wait();
  // The reports made since the last call, in order.
  std::vector<TTransferReport> TakeReports();
  const TTransferMonitor& Monitor() const { return monitor_; }

 private:
  std::vector<std::string> sources_;
  std::string folder_;
  TTransferRules rules_;
  TTransferMonitor monitor_;
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::vector<TTransferReport> pending_;
  std::thread worker_;
};

}  // namespace lumora::fileops
