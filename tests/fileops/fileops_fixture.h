#pragma once
// Small helpers of the file-operation tests: a temporary folder (on the work volume or on
// /dev/shm), files with known bytes, and a way to run a step as an unprivileged user so
// permission refusals are real even when the tests run as root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace lumora::fileops::test {

class TTempFolder {
 public:
  explicit TTempFolder(const std::string& base = std::filesystem::temp_directory_path().string()) {
    std::string pattern = base + "/lumora-fileops-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TTempFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // Give write permission back so read-only fixtures can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0700);
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
inline std::string ReadText(const std::string& path) {
  if (std::filesystem::is_directory(path)) return "<folder>";
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}
inline dev_t DeviceOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_dev : dev_t(-1);
}

// Runs `step` in a child process as user "nobody" (65534) when we are root, else in this
// process; returns what it returns.
inline int RunUnprivileged(const std::function<int()>& step) {
  if (::geteuid() != 0) return step();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    ::_exit(step());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace lumora::fileops::test
