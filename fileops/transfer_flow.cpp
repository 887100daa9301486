/*
 * Checks, moves or copies files into a folder one at a time and collects one report per file.
 * TransferFile checks the stop flag, then runs CheckBeforeTransfer, and only then calls
 * TransferInto. RunTransfers sizes all sources first, removes stale temporaries, then drives
 * TransferFile while keeping the monitor's counters. TTransferRun runs RunTransfers on a worker
 * and queues the reports under a mutex for TakeReports, and SelectionAfter reads the finished
 * reports.
 */
#include "fileops/transfer_flow.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace lumora::fileops {
namespace {

bool NameTaken(const std::string& path) {
  struct stat info {};
  // Uses lstat, so a dangling link already occupies the name.
  return ::lstat(path.c_str(), &info) == 0;
}

// The bytes a transfer of `source` moves: its size when it is a regular file, else 0.
std::int64_t TransferBytes(const std::string& source) {
  struct stat info {};
  // stat follows links, so a link counts with its target's size; a source that cannot be read adds
  // 0.
  return ::stat(source.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? std::int64_t(info.st_size) : 0;
}

TTransferOutcome OutcomeOf(const TFileOpResult& result) {
  switch (result.error) {
    case TFileOpError::None: return TTransferOutcome::Arrived;
    case TFileOpError::TargetExists:
    // SameFile is reported the same way as a taken name.
    case TFileOpError::SameFile: return TTransferOutcome::NameTaken;
    case TFileOpError::Stopped: return TTransferOutcome::Stopped;
    default: return TTransferOutcome::Failed;
  }
}

}  // namespace

TTransferOutcome CheckBeforeTransfer(const std::string& source, const std::string& folder,
                                     const TTransferRules& rules) {
  // With autoRename the clash is left to TransferInto, which picks a free name.
  if (!rules.autoRename && NameTaken(JoinPath(folder, FileNameOf(source)))) return TTransferOutcome::NameTaken;
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0)
    return rules.missingIsEmpty ? TTransferOutcome::Empty : TTransferOutcome::Missing;
  // A folder counts as empty: it is not carried over as a whole tree.
  if (S_ISDIR(info.st_mode) || info.st_size == 0) return TTransferOutcome::Empty;
  return TTransferOutcome::Arrived;
}

TTransferReport TransferFile(const std::string& source, const std::string& folder, const TTransferRules& rules,
                             const TCopyControl* control) {
  TTransferReport report;
  report.source = source;
  report.target = JoinPath(folder, FileNameOf(source));
  if (control && control->stop && *control->stop) {
    report.outcome = TTransferOutcome::Stopped;
    report.result = {TFileOpError::Stopped, ECANCELED};
    return report;
  }
  report.outcome = CheckBeforeTransfer(source, folder, rules);
  switch (report.outcome) {
    // These skips keep target as the joined path, the name that was checked, since nothing was
    // moved.
    case TTransferOutcome::NameTaken: report.result = {TFileOpError::TargetExists, EEXIST}; return report;
    case TTransferOutcome::Empty: report.result = {TFileOpError::NotRegularFile, 0}; return report;
    case TTransferOutcome::Missing: report.result = {TFileOpError::SourceMissing, ENOENT}; return report;
    default: break;
  }
  const TTransferResult transfer = TransferInto(source, folder, rules.kind, rules.autoRename, control);
  report.target = transfer.target;
  report.result = transfer.result;
  report.outcome = OutcomeOf(transfer.result);
  return report;
}

std::vector<TTransferReport> RunTransfers(const std::vector<std::string>& sources, const std::string& folder,
                                          const TTransferRules& rules, TTransferMonitor* monitor,
                                          const std::function<void(const TTransferReport&)>& onReport) {
  std::vector<std::int64_t> sizes;
  sizes.reserve(sources.size());
  std::int64_t total = 0;
  // Sizes are taken once, up front, so bytesTotal is known before the first file starts.
  for (const std::string& source : sources) total += sizes.emplace_back(TransferBytes(source));
  if (monitor) {
    monitor->files = int(sources.size());
    monitor->bytesTotal = total;
  }
  RemoveStaleTemporaries(folder);
  std::vector<TTransferReport> reports;
  reports.reserve(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    TCopyControl control;
    std::int64_t before = 0;
    if (monitor) {
      monitor->file = int(i) + 1;
      before = monitor->bytesDone;
      // The copy adds its bytes to bytesDone through this pointer and watches the same stop flag;
      // without a monitor no control is passed.
      control = {&monitor->stop, &monitor->bytesDone};
    }
    TTransferReport& report =
        reports.emplace_back(TransferFile(sources[i], folder, rules, monitor ? &control : nullptr));
    // Resets progress to whole files, discarding the partial count and counting skipped files as
    // done. Example: sizes 10, 0 and 5 give bytesTotal 15, and bytesDone is 10, 10 and 15 after
    // each file.
    if (monitor) monitor->bytesDone = before + sizes[i];
    if (onReport) onReport(report);
  }
  return reports;
}

TTransferSelection SelectionAfter(const std::vector<TTransferReport>& reports) {
  TTransferSelection selection;
  for (const TTransferReport& report : reports) {
    // Later reports overwrite earlier ones, so the last arrival and the last clash win. Arrivals
    // use the target's name, which auto-rename may have changed.
    if (report.outcome == TTransferOutcome::Arrived) selection.arrived = std::string(FileNameOf(report.target));
    if (report.outcome == TTransferOutcome::NameTaken) selection.clashed = std::string(FileNameOf(report.source));
  }
  return selection;
}

TTransferRun::TTransferRun(std::vector<std::string> sources, std::string folder, TTransferRules rules)
    : sources_(std::move(sources)), folder_(std::move(folder)), rules_(rules) {
  // The lambda uses members that are all built before worker_, which is the last member.
  worker_ = std::thread([this] {
    RunTransfers(sources_, folder_, rules_, &monitor_, [this](const TTransferReport& report) {
      const std::lock_guard lock(mutex_);
      // Each report is copied into the queue under the lock as its file finishes.
      pending_.push_back(report);
    });
    finished_ = true;
  });
}

TTransferRun::~TTransferRun() {
  // Stop comes first, so every file not yet started is reported Stopped without being touched, and
  // the join comes sooner.
  Stop();
  Wait();
}

void TTransferRun::Wait() {
  if (worker_.joinable()) worker_.join();
}

std::vector<TTransferReport> TTransferRun::TakeReports() {
  const std::lock_guard lock(mutex_);
  return std::exchange(pending_, {});
}

}  // namespace lumora::fileops
