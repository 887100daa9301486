// The file search walk against `find DIR -name MASK` on the same tree of 100,000 files
// (1,000 folders of 100, a tenth of the names matching), both run in this program: the
// ratio of their times is the number to read. The tree is made once under $TMPDIR and
// read once before timing, so both walks meet a warm cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "fileops/file_search.h"

extern char** environ;

namespace {

const std::string& Tree() {
  static const std::string root = [] {
    const std::string path = std::filesystem::temp_directory_path().string() + "/lumora-search-bench";
    if (!std::filesystem::exists(path + "/done")) {
      std::filesystem::remove_all(path);
      for (int folder = 0; folder < 1000; ++folder) {
        const std::string dir = path + "/d" + std::to_string(folder / 100) + "/e" + std::to_string(folder);
        std::filesystem::create_directories(dir);
        for (int file = 0; file < 100; ++file) {
          const std::string name = dir + "/f" + std::to_string(file) + (file % 10 == 0 ? ".jpg" : ".txt");
          ::close(::open(name.c_str(), O_WRONLY | O_CREAT, 0644));
        }
      }
      ::close(::open((path + "/done").c_str(), O_WRONLY | O_CREAT, 0644));
    }
    return path;
  }();
  return root;
}

class TCount : public lumora::fileops::TSearchSink {
 public:
  void EnterFolder(const std::string&) override {}
  bool Found(std::string) override {
    ++count;
    return true;
  }
  std::size_t count = 0;
};

void BM_SearchWalk(benchmark::State& state) {
  const lumora::fileops::TNameMasks masks("*.jpg");
  std::atomic<bool> stop{false};
  std::size_t found = 0;
  const std::string root = Tree();
  for (auto _ : state) {
    TCount sink;
    lumora::fileops::WalkForMatches(root, masks, stop, sink);
    found = sink.count;
  }
  state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// find, started like the search would be, with its output thrown away.
void BM_Find(benchmark::State& state) {
  const std::string root = Tree();
  const char* argv[] = {"find", root.c_str(), "-name", "*.jpg", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("find cannot be started");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
