#pragma once
// The file search: a walk of folder trees for files whose names match masks.
//
// The walk lists the files of a folder before it enters the folder's sub-folders, depth
// first in the order the file system gives them. It skips dot-files and dot-folders (the
// hidden ones), matches regular files and links to regular files, never follows a link to
// a folder, stays on the file system of its root, enters no folder twice (bind mounts),
// skips folders it cannot read, and keeps its own stack, so no tree makes it recurse
// without bound. Nothing changes the process's working folder.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fileops/file_filter.h"
#include "fileops/name_mask.h"

namespace lumora::fileops {

class TSearchSink {
 public:
  virtual ~TSearchSink() = default;
  virtual void EnterFolder(const std::string& folder) = 0;  // folder ends in "/"
  // A match, as a full path; false ends the walk of this root.
  virtual bool Found(std::string path) = 0;
};

enum class TWalkEnd { Completed, Stopped, SinkEnded, RootRefused };

// Walks `root` on the calling thread until done or `stop` is set.
TWalkEnd WalkForMatches(const std::string& root, const TNameMasks& masks, const std::atomic<bool>& stop,
                        TSearchSink& sink);

// One search run on a worker thread: the roots one after the other, results collected for
// the window to take in batches. A root that cannot be entered is skipped, or ends the run
// with `stopAtRefusedRoot`. More than `capacity` results end the walk of that root. A
// match outside the filter's ranges is left out.
class TSearchRun {
 public:
  struct TOptions {
    std::vector<std::string> roots;
    std::string masks;
    std::size_t capacity = 1'000'000;
    bool stopAtRefusedRoot = false;
    TFileFilter filter = {};
  };
  explicit TSearchRun(TOptions options);
  ~TSearchRun();  // stops the walk and waits for the worker
  TSearchRun(const TSearchRun&) = delete;
  TSearchRun& operator=(const TSearchRun&) = delete;

  void Stop() { stop_ = true; }
  bool Finished() const { return finished_; }
  void Wait();
  // The results found since the last call, in the order found.
  std::vector<std::string> TakeResults();
  std::string CurrentFolder() const;
  std::size_t Count() const { return count_; }
  bool CapacityReached() const { return capacityReached_; }

 private:
  class TSink;
  void Run();

  TOptions options_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<std::size_t> count_{0};
  std::atomic<bool> capacityReached_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> pending_;
  std::string folder_;
  std::thread worker_;
};

}  // namespace lumora::fileops
