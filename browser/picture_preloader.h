#pragma once
// The pictures around the shown one, read on a worker thread while the user looks at the
// shown one, so that Next and Previous find them ready. The pictures held stay within a
// memory budget; a picture nobody wants any more (another folder, a file further away)
// is dropped, and a file changed since its read is read again.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <functional>

#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_paint_worker.h"

namespace lumora::browser {

class TPicturePreloader {
 public:
  static constexpr std::int64_t kDefaultBudget = std::int64_t(512) << 20;
  explicit TPicturePreloader(std::int64_t budgetBytes = kDefaultBudget);
  ~TPicturePreloader();
  TPicturePreloader(const TPicturePreloader&) = delete;
  TPicturePreloader& operator=(const TPicturePreloader&) = delete;

  // The files to have ready, nearest first, read upright or as stored. Pictures of other
  // files are dropped; a budget of 0 reads nothing.
  void Want(std::vector<std::string> paths, bool upright);
  // The display copy made beside each picture read, on the worker (the window captures
  // what it needs by value). `key` names what the copies are made for (the pane at its
  // size, the full screen): under another key the pictures held get theirs made again.
  using TCopyMaker = std::function<TPreparedCopy(const TPixelGraphic& picture)>;
  void SetCopyMaker(TCopyMaker maker, std::string key);
  // The picture read for `path` with its display copy, taken out; no picture when it is
  // not ready (or the file changed since it was read).
  struct TReady {
    std::unique_ptr<TPixelGraphic> Picture;
    TPreparedCopy Copy;
  };
  TReady TakeReady(const std::string& path);
  std::unique_ptr<TPixelGraphic> Take(const std::string& path) { return TakeReady(path).Picture; }
  // Drops everything (the folder changed).
  void Clear() { Want({}, upright_); }
  void SetBudget(std::int64_t bytes);
  std::int64_t HeldBytes() const;
  // Waits until every wanted file is read or refused (tests and benchmarks).
  void WaitIdle();

 private:
  struct THeld {
    std::unique_ptr<TPixelGraphic> picture;  // null: the file could not be read
    std::string stamp;                       // size and time of the file when read
    TPreparedCopy copy;                      // its display copy, when one was made
    std::string copyKey;                     // what the copy was made for
  };
  void Run();
  void RemakeCopy(std::unique_lock<std::mutex>& lock, std::map<std::string, THeld>::iterator stale);
  bool HasWork() const;
  std::map<std::string, THeld>::iterator StaleCopy();

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<std::string> wanted_;
  std::map<std::string, THeld> held_;
  std::string reading_;
  bool upright_ = true;
  bool stop_ = false;
  std::int64_t budget_;
  TCopyMaker copyMaker_;
  std::string copyKey_;
  std::thread worker_;
};

}  // namespace lumora::browser
