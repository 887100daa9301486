// lumora-cli thumbnails: a tile per picture of the folder, the question mark (and status
// 1) for a file that cannot be read, cache entries with --freedesktop, bad usage refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_run.h"
#include "tests/support/test_files.h"
#include "tests/thumbnails/thumbnail_fixtures.h"
#include "thumbnails/engine/md5.h"
#include "thumbnails/engine/thumbnail_cache.h"

namespace lumora {
namespace {

// Only pictures are counted, so the text file gets no tile and the count is 3; the JPEG cut after
// three bytes makes the status 1 and is named on standard error, yet still gets a tile, named like
// the others after its file with .png added.
TEST(CliThumbnails, WritesATilePerPictureAndTheQuestionMarkForABadOne) {
  test::TTempDir in, out;
  test::WritePicture(in.file("wide.png"), 200, 100, 0x000000FF);
  test::WritePicture(in.file("small.bmp"), 50, 40, 0x00FF0000);
  test::WriteFileBytes(in.file("broken.jpg"), {0xFF, 0xD8, 0xFF});
  test::WriteFileBytes(in.file("notes.txt"), {'x'});
  const auto r = test::RunCli({"thumbnails", in.path().string(), out.path().string(), "--size", "64", "--no-cache"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("broken.jpg"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "3 pictures\n");
  EXPECT_FALSE(std::filesystem::exists(out.file("notes.txt.png")));

  TPixelGraphic wide, small, broken;
  wide.LoadFromFile(out.file("wide.png.png"));
  small.LoadFromFile(out.file("small.bmp.png"));
  broken.LoadFromFile(out.file("broken.jpg.png"));
  ASSERT_EQ(wide.Width(), 64);
  // 200 x 100 fitted into 64 gives 64 x 32 at the top, so row 31 is red and row 32 already the
  // background, which Bgr reads as 230, 255, 254.
  EXPECT_EQ(test::Bgr(wide, 0, 31), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(test::Bgr(wide, 0, 32), (std::array<int, 3>{230, 255, 254}));
  // 50 x 40 is not enlarged; centred across 64 it starts at x = 7, so x = 6 is background.
  EXPECT_EQ(test::Bgr(small, 7, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(test::Bgr(small, 6, 0), (std::array<int, 3>{230, 255, 254}));
  EXPECT_NE(test::Bgr(broken, 31, 10), (std::array<int, 3>{230, 255, 254}));  // the mark's frame
}

TEST(CliThumbnails, FreedesktopWritesCacheEntriesOnly) {
  test::TTempDir in, out;
  test::WritePicture(in.file("a.png"), 300, 150, 0x0000FF00);
  // With --freedesktop the output folder serves as the cache root: 300 x 150 becomes a 128 x 64
  // entry under normal/, and no tile file is written.
  const auto r = test::RunCli({"thumbnails", in.path().string(), out.path().string(), "--freedesktop"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string entry = out.file("normal/" + thumbs::Md5Hex(thumbs::FileUri(in.file("a.png"))) + ".png");
  TPixelGraphic stored;
  stored.LoadFromFile(entry);
  EXPECT_EQ(stored.Width(), 128);
  EXPECT_EQ(stored.Height(), 64);
  EXPECT_FALSE(std::filesystem::exists(out.file("a.png.png")));
}

TEST(CliThumbnails, BadUsageIsRefused) {
  test::TTempDir in;
  const std::vector<std::vector<std::string>> cases = {
      {"thumbnails"},
      {"thumbnails", in.path().string()},
      {"thumbnails", in.path().string(), in.file("o"), "--size", "8"},
      {"thumbnails", in.path().string(), in.file("o"), "--size", "64x"},
      {"thumbnails", in.path().string(), in.file("o"), "--frobnicate"},
  };
  // Missing arguments, a size the command refuses, a size that is not a plain number and an
  // unknown option each give the usage status 2; a failing case is named by its argument count.
  for (const auto& args : cases) EXPECT_EQ(test::RunCli(args).status, 2) << args.size();
  // A missing input folder is a failed run, status 1, not bad usage.
  EXPECT_EQ(test::RunCli({"thumbnails", in.file("missing"), in.file("o")}).status, 1);
}

}  // namespace
}  // namespace lumora
