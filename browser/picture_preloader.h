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

#include "imaging/core/pixel_graphic.h"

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
  // The picture read for `path`, taken out, or nullptr when it is not ready (or the file
  // changed since it was read).
  std::unique_ptr<TPixelGraphic> Take(const std::string& path);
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
  };
  void Run();
  bool HasWork() const;

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<std::string> wanted_;
  std::map<std::string, THeld> held_;
  std::string reading_;
  bool upright_ = true;
  bool stop_ = false;
  std::int64_t budget_;
  std::thread worker_;
};

}  // namespace lumora::browser
