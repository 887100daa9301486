// The file search's size and date ranges: their edges, and a search that applies them to
// files of known sizes and times.
#include "fileops/file_filter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <string>

#include "fileops/file_search.h"
#include "fileops_fixture.h"

namespace lumora::fileops {
namespace {

TEST(FileFilterTest, RangesIncludeTheirEdges) {
  TFileFilter f;
  f.MinBytes = 100;
  f.MaxBytes = 200;
  f.ModifiedFrom = 1000;
  f.ModifiedBefore = 2000;
  struct TCase {
    std::uint64_t bytes;
    std::int64_t modified;
    bool accepted;
  };
  // Sizes include both bounds, and the start time is included too. The end time is excluded, so
  // 1999 passes while 2000 fails.
  const TCase cases[] = {{100, 1000, true},  {200, 1999, true}, {99, 1500, false},
                         {201, 1500, false}, {150, 999, false}, {150, 2000, false}};
  for (const TCase& c : cases) EXPECT_EQ(f.Accepts(c.bytes, c.modified), c.accepted) << c.bytes << " " << c.modified;
  EXPECT_TRUE(f.Any());
  // A default filter sets no range, so it has nothing to check and accepts any size and time.
  EXPECT_FALSE(TFileFilter{}.Any());
  EXPECT_TRUE(TFileFilter{}.Accepts(0, 0));
  // A file that cannot be found is refused even by a filter with no ranges.
  EXPECT_FALSE(TFileFilter{}.AcceptsFile("/no/such/file"));
}

TEST(FileFilterTest, SearchLeavesOutFilesOutsideTheRanges) {
  test::TTempFolder root;
  const std::string r = root.path();
  // Writes `bytes` characters and sets both the access and the modification time to `modified`, so
  // each file's size and date are known exactly.
  const auto make = [&](const std::string& name, std::size_t bytes, std::int64_t modified) {
    test::WriteText(r + "/" + name, std::string(bytes, 'x'));
    const utimbuf times{modified, modified};
    ASSERT_EQ(::utime((r + "/" + name).c_str(), &times), 0);
  };
  make("small-old.jpg", 10, 1'000'000);
  make("big-old.jpg", 5000, 1'000'000);
  make("big-new.jpg", 5000, 2'000'000);
  make("small-new.jpg", 10, 2'000'000);
  struct TCase {
    TFileFilter filter;
    std::vector<std::string> found;
  };
  // The last row combines a lower size bound with an upper date bound, so only the big, old file
  // passes.
  const TCase cases[] = {
      {{}, {"big-new.jpg", "big-old.jpg", "small-new.jpg", "small-old.jpg"}},
      {{.MinBytes = 1000}, {"big-new.jpg", "big-old.jpg"}},
      {{.MaxBytes = 10}, {"small-new.jpg", "small-old.jpg"}},
      {{.ModifiedFrom = 1'500'000}, {"big-new.jpg", "small-new.jpg"}},
      {{.MinBytes = 11, .ModifiedBefore = 1'500'000}, {"big-old.jpg"}},
  };
  for (const TCase& c : cases) {
    // Each row gets its own search over the folder. Names are compared without folders and sorted,
    // and the run's count must agree with the list.
    TSearchRun run({.roots = {r}, .masks = "*.jpg", .filter = c.filter});
    run.Wait();
    std::vector<std::string> names;
    for (const std::string& path : run.TakeResults()) names.push_back(path.substr(path.rfind('/') + 1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found);
    EXPECT_EQ(run.Count(), c.found.size());
  }
}

}  // namespace
}  // namespace lumora::fileops
