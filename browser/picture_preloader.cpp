#include "browser/picture_preloader.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "imaging/processing/upright_load.h"

namespace lumora::browser {
namespace {

// What tells a file read before from the same file changed since.
std::string FileStamp(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return {};
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return {};
  return std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
}

std::int64_t BytesOf(const TPixelGraphic* picture) { return picture ? picture->ImageByteSize() : 0; }

}  // namespace

TPicturePreloader::TPicturePreloader(std::int64_t budgetBytes) : budget_(budgetBytes) {
  worker_ = std::thread([this] { Run(); });
}

TPicturePreloader::~TPicturePreloader() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void TPicturePreloader::Want(std::vector<std::string> paths, bool upright) {
  {
    const std::lock_guard lock(mutex_);
    if (upright != upright_) held_.clear();
    upright_ = upright;
    wanted_ = std::move(paths);
    // Files left unread (over the budget, or unreadable) are tried again.
    std::erase_if(held_, [&](const auto& entry) {
      return !entry.second.picture || std::find(wanted_.begin(), wanted_.end(), entry.first) == wanted_.end();
    });
  }
  wake_.notify_all();
  idle_.notify_all();
}

std::unique_ptr<TPixelGraphic> TPicturePreloader::Take(const std::string& path) {
  const std::lock_guard lock(mutex_);
  const auto found = held_.find(path);
  if (found == held_.end() || !found->second.picture) return nullptr;
  std::unique_ptr<TPixelGraphic> picture = std::move(found->second.picture);
  const bool same = found->second.stamp == FileStamp(path);
  held_.erase(found);
  return same ? std::move(picture) : nullptr;
}

void TPicturePreloader::SetBudget(std::int64_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    budget_ = bytes;
    if (budget_ <= 0) held_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
}

std::int64_t TPicturePreloader::HeldBytes() const {
  const std::lock_guard lock(mutex_);
  std::int64_t bytes = 0;
  for (const auto& [path, held] : held_) bytes += BytesOf(held.picture.get());
  return bytes;
}

void TPicturePreloader::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !HasWork() && reading_.empty(); });
}

bool TPicturePreloader::HasWork() const {
  if (budget_ <= 0) return false;
  std::int64_t held = 0;
  for (const auto& [path, entry] : held_) held += BytesOf(entry.picture.get());
  if (held >= budget_) return false;
  return std::any_of(wanted_.begin(), wanted_.end(), [&](const std::string& path) { return !held_.count(path); });
}

void TPicturePreloader::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || HasWork(); });
    if (stop_) return;
    const auto next =
        std::find_if(wanted_.begin(), wanted_.end(), [&](const std::string& path) { return !held_.count(path); });
    reading_ = *next;
    const std::string path = reading_;
    const bool upright = upright_;
    lock.unlock();
    // Read as the viewer reads a file: warnings ignored, the fill colour black.
    THeld held{std::make_unique<TPixelGraphic>(), FileStamp(path)};
    try {
      held.picture->ReadWarningAction = pgwaIgnore;
      held.picture->SetFillColor(0);
      LoadPicture(*held.picture, path, {0, upright, true});  // with its metadata, as a show reads it
    } catch (const std::exception&) {
      held.picture.reset();  // the show reports it when the user gets there
    }
    lock.lock();
    reading_.clear();
    std::int64_t bytes = BytesOf(held.picture.get());
    for (const auto& [other, entry] : held_) bytes += BytesOf(entry.picture.get());
    const bool stillWanted = std::find(wanted_.begin(), wanted_.end(), path) != wanted_.end();
    if (stillWanted && upright == upright_ && bytes <= budget_) {
      held_[path] = std::move(held);
    } else if (stillWanted) {
      // Over the budget: the file stays unread (an empty entry) so the worker moves on.
      held_[path] = THeld{nullptr, {}};
    }
    idle_.notify_all();
  }
}

}  // namespace lumora::browser
