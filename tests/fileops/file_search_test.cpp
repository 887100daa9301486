// The search walk on a fixture tree with the traps a real disk has: a symbolic link loop,
// a FIFO, hidden entries, an unreadable folder and 20,000 files.
#include "fileops/file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "fileops_fixture.h"

namespace lumora::fileops {
namespace {

using test::TTempFolder;
using test::WriteText;

// Records every folder entered and every path found. It raises the stop flag once stopAfter finds
// have been stored; stopAfter 0 never stops. Found returns true for every path.
class TCollect : public TSearchSink {
 public:
  void EnterFolder(const std::string& folder) override { folders.push_back(folder); }
  bool Found(std::string path) override {
    found.push_back(std::move(path));
    // The count is compared after the push, so the flag goes up with exactly stopAfter paths
    // stored.
    if (stopAfter && found.size() == stopAfter) *stop = true;
    return true;
  }
  std::vector<std::string> folders, found;
  std::size_t stopAfter = 0;
  std::atomic<bool>* stop = nullptr;
};

// The tree is made once for the suite: 20,000 files take a while to write.
class SearchTest : public ::testing::Test {
 protected:
  // Builds the shared tree once for the whole suite; it is removed in TearDownTestSuite.
  static void SetUpTestSuite() {
    root_ = new TTempFolder;
    const std::string r = root_->path();
    ::chmod(r.c_str(), 0755);
    std::filesystem::create_directories(r + "/a/b");
    std::filesystem::create_directories(r + "/.hidden");
    std::filesystem::create_directories(r + "/locked");
    std::filesystem::create_directories(r + "/many");
    WriteText(r + "/a/x.jpg", "x");
    WriteText(r + "/a/b/y.JPG", "y");
    WriteText(r + "/a/notes.txt", "n");
    WriteText(r + "/.hidden/z.jpg", "z");
    WriteText(r + "/.dot.jpg", "d");
    WriteText(r + "/locked/secret.jpg", "s");
    // "loop" points from inside a back to the root, and "alias" points at a. Following either
    // would reach files twice or without end, yet the expected set lists each file once.
    std::filesystem::create_directory_symlink("..", r + "/a/loop");
    std::filesystem::create_directory_symlink(r + "/a", r + "/alias");
    std::filesystem::create_symlink(r + "/a/x.jpg", r + "/link.jpg");
    std::filesystem::create_symlink(r + "/missing.jpg", r + "/broken.jpg");
    ::mkfifo((r + "/fifo.jpg").c_str(), 0644);
    // Expected matches: the two real pictures under a (y.JPG through a case-insensitive mask), the
    // file link at the root, and the 10,000 even-numbered files in many. Hidden entries, the
    // locked folder, the broken link, the FIFO and the folder links are all absent.
    expected_ = {r + "/a/x.jpg", r + "/a/b/y.JPG", r + "/link.jpg"};
    for (int i = 0; i < 20000; ++i) {
      const std::string name = "f" + std::to_string(i) + (i % 2 ? ".txt" : ".jpg");
      WriteText(r + "/many/" + name, "");
      if (i % 2 == 0) expected_.insert(r + "/many/" + name);
    }
    ::chmod((r + "/locked").c_str(), 0);
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  // Static, because one tree is shared by every test of the suite.
  static inline TTempFolder* root_ = nullptr;
  static inline std::set<std::string> expected_;
};

TEST_F(SearchTest, FindsExactlyTheMatchingSetAndEnds) {
  // Run as an unprivileged user, so the locked folder really cannot be read.
  const int status = test::RunUnprivileged([&] {
    std::atomic<bool> stop{false};
    TCollect sink;
    // Each failure has its own code, so a single exit status tells which check failed when the
    // step runs in a child process.
    if (WalkForMatches(root_->path(), TNameMasks("*.jpg"), stop, sink) != TWalkEnd::Completed) return 1;
    const std::set<std::string> found(sink.found.begin(), sink.found.end());
    if (found.size() != sink.found.size()) return 2;  // a file found twice
    return found == expected_ ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(SearchTest, FilesOfAFolderComeBeforeItsSubFolders) {
  std::atomic<bool> stop{false};
  TCollect sink;
  // Walking only a: x.jpg comes before b/y.JPG. The loop link is not followed, so exactly two
  // paths are found, and the first folder entered is reported with a trailing slash.
  ASSERT_EQ(WalkForMatches(root_->path() + "/a", TNameMasks("*.jpg"), stop, sink), TWalkEnd::Completed);
  ASSERT_EQ(sink.found.size(), 2u);
  EXPECT_EQ(sink.found[0], root_->path() + "/a/x.jpg");
  EXPECT_EQ(sink.found[1], root_->path() + "/a/b/y.JPG");
  EXPECT_EQ(sink.folders.front(), root_->path() + "/a/");
}

TEST_F(SearchTest, StopKeepsWhatWasFound) {
  std::atomic<bool> stop{false};
  TCollect sink;
  sink.stopAfter = 100;
  sink.stop = &stop;
  // The sink raises the flag at its 100th find; the walk then reports Stopped and keeps those 100
  // paths.
  EXPECT_EQ(WalkForMatches(root_->path(), TNameMasks("*.jpg"), stop, sink), TWalkEnd::Stopped);
  EXPECT_EQ(sink.found.size(), 100u);
}

TEST_F(SearchTest, RunOnAWorkerHandsOverEveryResultAndHonoursTheCapacity) {
  // An upper-case mask still matches: 10,000 files in many plus two under a give 10,002. A second
  // TakeResults comes back empty because results are handed over once.
  TSearchRun all({.roots = {root_->path() + "/many", root_->path() + "/a"}, .masks = "*.JPG"});
  all.Wait();
  EXPECT_TRUE(all.Finished());
  EXPECT_EQ(all.TakeResults().size(), 10002u);
  EXPECT_TRUE(all.TakeResults().empty());

  TSearchRun capped({.roots = {root_->path() + "/many", root_->path() + "/a"}, .masks = "*.jpg", .capacity = 5});
  capped.Wait();
  EXPECT_TRUE(capped.CapacityReached());
  EXPECT_EQ(capped.TakeResults().size(), 5u);

  // The first root does not exist; with stopAtRefusedRoot the run ends there, so a is never
  // searched and nothing is counted.
  TSearchRun refused({.roots = {root_->path() + "/nothing", root_->path() + "/a"}, .masks = "*.jpg",
                      .stopAtRefusedRoot = true});
  refused.Wait();
  EXPECT_EQ(refused.Count(), 0u);

  // Stop comes right after the start; whatever was found before it must all be handed over, so the
  // taken size equals Count.
  TSearchRun stopped({.roots = {root_->path()}, .masks = "*"});
  stopped.Stop();
  stopped.Wait();
  EXPECT_EQ(stopped.TakeResults().size(), stopped.Count());
}

}  // namespace
}  // namespace lumora::fileops
