/*
 * Walks folder trees for file names that match masks, and runs such walks over several roots on a
 * worker thread. WalkForMatches owns the traversal and keeps its own stack instead of recursing.
 * It opens each folder, reads its entries, hands each entered folder and each matching path to a
 * TSearchSink, and returns how the walk ended. TSearchRun starts its worker in the constructor;
 * the worker's TSink filters matches, enforces the capacity and appends results to a list under
 * the mutex. The owner takes results from that list in batches while polling Finished, Count and
 * CurrentFolder. Stop only sets a flag, which the walk checks before each folder and after each
 * match.
 */
#include "fileops/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

namespace lumora::fileops {
namespace {

// Identifies a folder by device and inode, ordered by device first, so the set of entered folders
// catches a folder that is reached twice by another path.
struct TFolderKey {
  dev_t device;
  ino_t inode;
  bool operator<(const TFolderKey& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// Owns a directory stream made from a descriptor. Given -1 it holds nothing, and when fdopendir
// fails it closes the descriptor itself, so any descriptor passed in gets closed.
class TDir {
 public:
  explicit TDir(int fd) : dir_(fd >= 0 ? ::fdopendir(fd) : nullptr) {
    if (fd >= 0 && !dir_) ::close(fd);
  }
  ~TDir() {
    if (dir_) ::closedir(dir_);
  }
  TDir(const TDir&) = delete;
  TDir& operator=(const TDir&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

}  // namespace

TWalkEnd WalkForMatches(const std::string& root, const TNameMasks& masks, const std::atomic<bool>& stop,
                        TSearchSink& sink) {
  struct stat rootInfo {};
  // The root is opened without O_NOFOLLOW, so a root given as a link to a folder is walked;
  // sub-folders are opened with O_NOFOLLOW.
  const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return TWalkEnd::RootRefused;
  if (::fstat(rootFd, &rootInfo) != 0) {
    ::close(rootFd);
    return TWalkEnd::RootRefused;
  }
  std::set<TFolderKey> entered;
  std::string rootFolder = root;
  // Ends the root with a slash so every path below can be built as folder + name.
  if (rootFolder.empty() || rootFolder.back() != '/') rootFolder += '/';

  // Folders still to walk, with the descriptor of the first one already open.
  std::vector<std::string> stack;
  std::vector<std::string> subfolders;
  // Only the first pass reuses the root descriptor; later folders are opened by path as they come
  // off the stack.
  int nextFd = rootFd;
  std::string folder = std::move(rootFolder);
  for (;;) {
    if (stop) {
      if (nextFd >= 0) ::close(nextFd);
      return TWalkEnd::Stopped;
    }
    const int fd = nextFd >= 0 ? nextFd : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    nextFd = -1;
    if (fd >= 0) {
      struct stat info {};
      // A folder is read only when fstat works, it is on the root's device and its key was not yet
      // in the set. Otherwise its descriptor is closed and the folder is skipped, along with
      // everything below it.
      const bool fresh = ::fstat(fd, &info) == 0 && info.st_dev == rootInfo.st_dev &&
                         entered.insert({info.st_dev, info.st_ino}).second;
      TDir dir(fresh ? fd : -1);
      if (!fresh) ::close(fd);
      if (dir.get()) {
        sink.EnterFolder(folder);
        subfolders.clear();
        while (const dirent* entry = ::readdir(dir.get())) {
          const char* name = entry->d_name;
          if (name[0] == '.') continue;  // ".", ".." and the hidden entries
          unsigned char type = entry->d_type;
          // Some file systems leave d_type unknown. fstatat without following links recovers the
          // type, and an entry that vanished since readdir is skipped.
          if (type == DT_UNKNOWN) {
            struct stat entryInfo {};
            if (::fstatat(::dirfd(dir.get()), name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(entryInfo.st_mode) ? DT_DIR : S_ISREG(entryInfo.st_mode) ? DT_REG
                                                       : S_ISLNK(entryInfo.st_mode) ? DT_LNK : DT_UNKNOWN;
          }
          if (type == DT_DIR) {
            subfolders.emplace_back(name);
            continue;
          }
          if (type != DT_REG && type != DT_LNK) continue;
          if (!masks.Matches(name)) continue;
          // A link counts only when its followed target is a regular file. Links to folders are
          // never pushed, because their type is DT_LNK, not DT_DIR.
          if (type == DT_LNK) {
            struct stat target {};
            if (::fstatat(::dirfd(dir.get()), name, &target, 0) != 0 || !S_ISREG(target.st_mode)) continue;
          }
          // On these early returns the stream is closed by TDir's destructor.
          if (!sink.Found(folder + name)) return TWalkEnd::SinkEnded;
          if (stop) return TWalkEnd::Stopped;
        }
        // Depth first, in the order found: the first sub-folder is walked next.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) stack.push_back(folder + *it + '/');
      }
    }
    if (stack.empty()) return TWalkEnd::Completed;
    folder = std::move(stack.back());
    stack.pop_back();
  }
}

// Runs on the worker only. It drops matches the filter rejects but keeps the walk going. Once
// count_ reaches capacity, it sets the flag and ends the walk of this root. Example: with capacity
// 2, two paths are kept and the third accepted match ends the walk; each later root then ends at
// its first accepted match.
class TSearchRun::TSink : public TSearchSink {
 public:
  explicit TSink(TSearchRun& run) : run_(run) {}
  void EnterFolder(const std::string& folder) override {
    const std::lock_guard lock(run_.mutex_);
    run_.folder_ = folder;
  }
  bool Found(std::string path) override {
    const TFileFilter& filter = run_.options_.filter;
    if (filter.Any() && !filter.AcceptsFile(path)) return true;
    if (run_.count_ >= run_.options_.capacity) {
      run_.capacityReached_ = true;
      return false;
    }
    {
      const std::lock_guard lock(run_.mutex_);
      run_.pending_.push_back(std::move(path));
    }
    ++run_.count_;
    return true;
  }

 private:
  TSearchRun& run_;
};

TSearchRun::TSearchRun(TOptions options) : options_(std::move(options)) {
  // worker_ is the last member, so the thread starts only after every other member is built.
  worker_ = std::thread([this] { Run(); });
}

TSearchRun::~TSearchRun() {
  // Stop comes before Wait so the join does not wait for a full walk.
  Stop();
  Wait();
}

void TSearchRun::Wait() {
  if (worker_.joinable()) worker_.join();
}

void TSearchRun::Run() {
  const TNameMasks masks(options_.masks);
  TSink sink(*this);
  for (const std::string& root : options_.roots) {
    if (stop_) break;
    const TWalkEnd end = WalkForMatches(root, masks, stop_, sink);
    // Any other end, including SinkEnded at capacity, moves on to the next root.
    if (end == TWalkEnd::RootRefused && options_.stopAtRefusedRoot) break;
  }
  finished_ = true;
}

std::vector<std::string> TSearchRun::TakeResults() {
  const std::lock_guard lock(mutex_);
  // Swaps the list out under the lock, so each result is handed over exactly once.
  return std::exchange(pending_, {});
}

std::string TSearchRun::CurrentFolder() const {
  const std::lock_guard lock(mutex_);
  return folder_;
}

}  // namespace lumora::fileops
