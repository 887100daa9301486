/*
 * Reads the files the browser wants ready on a worker thread, nearest first, and keeps them in
 * held_ within a byte budget. The UI thread calls Want, SetCopyMaker, SetBudget and TakeReady
 * under the same mutex that Run holds while choosing work. Run sleeps on wake_ until HasWork finds
 * a display copy made under an old key or a wanted file not yet in held_, reads with the lock
 * released, then stores the result only if the file is still wanted, the orientation unchanged and
 * the budget kept. An entry with a null picture marks a file refused or unreadable so the worker
 * moves on. idle_ is signalled after each pass so WaitIdle can return.
 */
#include "browser/picture_preloader.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "imaging/processing/upright_load.h"
#include "platform/background_thread.h"

namespace lumora::browser {
namespace {

// What tells a file read before from the same file changed since.
std::string FileStamp(const std::string& path) {
  // Any filesystem error yields an empty stamp instead of throwing.
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return {};
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return {};
  return std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
}

// A missing picture or copy counts as zero bytes.
std::int64_t BytesOf(const TPixelGraphic* picture) { return picture ? picture->ImageByteSize() : 0; }

// A picture held with its display copy, as the budget counts it.
template <class THeld>
std::int64_t BytesHeld(const THeld& held) {
  // An unread marker entry counts as nothing.
  return held.picture ? BytesOf(held.picture.get()) + BytesOf(held.copy.Copy.get()) : 0;
}

}  // namespace

TPicturePreloader::TPicturePreloader(std::int64_t budgetBytes) : budget_(budgetBytes) {
  // worker_ is the last member declared, so every field Run reads is built before the thread
  // starts.
  worker_ = std::thread([this] { Run(); });
}

TPicturePreloader::~TPicturePreloader() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so the worker's wait predicate sees it; join then waits for any read in
    // progress to finish.
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void TPicturePreloader::Want(std::vector<std::string> paths, bool upright) {
  {
    const std::lock_guard lock(mutex_);
    // Pictures held were read in the other orientation, so none of them can be reused.
    if (upright != upright_) held_.clear();
    upright_ = upright;
    wanted_ = std::move(paths);
    // Files left unread (over the budget, or unreadable) are tried again.
    std::erase_if(held_, [&](const auto& entry) {
      // Drops unread markers as well as files no longer wanted.
      return !entry.second.picture || std::find(wanted_.begin(), wanted_.end(), entry.first) == wanted_.end();
    });
  }
  wake_.notify_all();
  // WaitIdle may now be satisfied, for example when the wanted list became empty.
  idle_.notify_all();
}

void TPicturePreloader::SetCopyMaker(TCopyMaker maker, std::string key) {
  {
    const std::lock_guard lock(mutex_);
    // A call with the key already in use keeps the earlier maker.
    if (key == copyKey_) return;
    copyMaker_ = std::move(maker);
    copyKey_ = std::move(key);
  }
  wake_.notify_all();
}

// First entry holding a picture whose copy was made under another key; unread markers are skipped.
std::map<std::string, TPicturePreloader::THeld>::iterator TPicturePreloader::StaleCopy() {
  return std::find_if(held_.begin(), held_.end(),
                      [this](const auto& entry) { return entry.second.picture && entry.second.copyKey != copyKey_; });
}

TPicturePreloader::TReady TPicturePreloader::TakeReady(const std::string& path) {
  const std::lock_guard lock(mutex_);
  const auto found = held_.find(path);
  if (found == held_.end() || !found->second.picture) return {};
  THeld held = std::move(found->second);
  // The entry is removed even when the stamp check fails, so a changed file is missing from held_
  // and gets read again if still wanted.
  held_.erase(found);
  if (held.stamp != FileStamp(path)) return {};
  return {std::move(held.picture), std::move(held.copy)};
}

void TPicturePreloader::SetBudget(std::int64_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    budget_ = bytes;
    // With no budget nothing is kept and HasWork stays false.
    if (budget_ <= 0) held_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
}

std::int64_t TPicturePreloader::HeldBytes() const {
  const std::lock_guard lock(mutex_);
  std::int64_t bytes = 0;
  for (const auto& [path, held] : held_) bytes += BytesHeld(held);
  return bytes;
}

void TPicturePreloader::WaitIdle() {
  std::unique_lock lock(mutex_);
  // Also waits for a read or copy in progress, since that entry is out of held_ meanwhile.
  idle_.wait(lock, [this] { return !HasWork() && reading_.empty(); });
}

bool TPicturePreloader::HasWork() const {
  if (budget_ <= 0) return false;
  // StaleCopy is non-const only because it returns a mutable iterator; it changes nothing.
  if (const_cast<TPicturePreloader*>(this)->StaleCopy() != held_.end()) return true;
  std::int64_t held = 0;
  for (const auto& [path, entry] : held_) held += BytesHeld(entry);
  // A full budget stops new reads but not the remaking of stale copies above; with a budget of 512
  // MiB and 600 MiB held this returns false.
  if (held >= budget_) return false;
  return std::any_of(wanted_.begin(), wanted_.end(), [&](const std::string& path) { return !held_.count(path); });
}

void TPicturePreloader::Run() {
  platform::LowerThisThreadsPriority();  // the shown picture's paint comes first
  std::unique_lock lock(mutex_);
  for (;;) {
    // Woken by Want, SetCopyMaker, SetBudget or the destructor.
    wake_.wait(lock, [this] { return stop_ || HasWork(); });
    if (stop_) return;
    // Remaking copies for the new key comes before reading more files.
    if (const auto stale = StaleCopy(); stale != held_.end()) {
      RemakeCopy(lock, stale);
      continue;
    }
    // Always found: HasWork was true and no copy was stale, so some wanted path is missing from
    // held_.
    const auto next =
        std::find_if(wanted_.begin(), wanted_.end(), [&](const std::string& path) { return !held_.count(path); });
    reading_ = *next;
    const std::string path = reading_;
    const bool upright = upright_;
    // Snapshots taken under the lock, since the UI thread may change these while the file is read.
    const TCopyMaker makeCopy = copyMaker_;
    // The stamp is taken before the read, so a file changed during it no longer matches in
    // TakeReady.
    THeld held{std::make_unique<TPixelGraphic>(), FileStamp(path), {}, copyKey_};
    lock.unlock();
    // Read as the viewer reads a file: warnings ignored, the fill colour black.
    try {
      held.picture->ReadWarningAction = pgwaIgnore;
      held.picture->SetFillColor(0);
      LoadPicture(*held.picture, path, {0, upright, true});  // with its metadata, as a show reads it
      if (makeCopy) held.copy = makeCopy(*held.picture);
    } catch (const std::exception&) {
      held.picture.reset();  // the show reports it when the user gets there
      held.copy = {};
    }
    lock.lock();
    reading_.clear();
    // The new picture plus everything held; with a 512 MiB budget, 500 MiB held and a 20 MiB
    // picture the sum is 520 MiB, so only a marker is stored.
    std::int64_t bytes = BytesHeld(held);
    for (const auto& [other, entry] : held_) bytes += BytesHeld(entry);
    const bool stillWanted = std::find(wanted_.begin(), wanted_.end(), path) != wanted_.end();
    // A picture read before an orientation change is dropped without a marker, so it is read again
    // the new way.
    if (stillWanted && upright == upright_ && bytes <= budget_) {
      held_[path] = std::move(held);
    } else if (stillWanted) {
      // Over the budget: the file stays unread (an empty entry) so the worker moves on.
      held_[path] = THeld{nullptr, {}, {}, {}};
    }
    // Sent after every pass, whether or not anything was stored.
    idle_.notify_all();
  }
}

void TPicturePreloader::RemakeCopy(std::unique_lock<std::mutex>& lock, std::map<std::string, THeld>::iterator stale) {
  // Out of the list while the copy is made: a show that wants it meanwhile reads the file.
  const std::string path = stale->first;
  THeld held = std::move(stale->second);
  held_.erase(stale);
  reading_ = path;
  const bool upright = upright_;
  const TCopyMaker makeCopy = copyMaker_;
  // Taking the current key before making the copy means a key change during the work leaves the
  // entry stale again.
  held.copyKey = copyKey_;
  lock.unlock();
  // The old copy is released first so both are never held at once.
  held.copy = {};
  try {
    if (makeCopy) held.copy = makeCopy(*held.picture);
  } catch (const std::exception&) {
    held.copy = {};  // drawn without one
  }
  lock.lock();
  reading_.clear();
  // Put back only if the file is still wanted in the same orientation; otherwise it is dropped.
  if (upright == upright_ && std::find(wanted_.begin(), wanted_.end(), path) != wanted_.end())
    held_[path] = std::move(held);
  idle_.notify_all();
}

}  // namespace lumora::browser
