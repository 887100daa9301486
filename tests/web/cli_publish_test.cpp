// `lumora-cli publish`: an album file published with the album's own layout, options
// that override it, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli/cli.h"
#include "formats/album_file.h"
#include "imaging/core/registry.h"
#include "tests/support/test_files.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Writes `pictures` random 20 by 10 BMPs with captions into an album laid out 2 by 1, and saves
// its bytes as holiday.alb. A write fault fails the calling test but still returns the path.
std::string WriteAlbumWith(const test::TTempDir& dir, int pictures) {
  album::TAlbumDocument doc;
  doc.Header.Columns = 2;
  doc.Header.Rows = 1;
  for (int i = 0; i < pictures; ++i) {
    TPixelGraphic picture;
    test::RandomPicture(picture, 20, 10, i);
    const std::string path = dir.file("p" + std::to_string(i) + ".bmp");
    picture.SaveToFile(path);
    doc.Entries.push_back({path, "caption " + std::to_string(i), 0});
  }
  const album::TAlbumWriteResult bytes = album::WriteAlbum(doc);
  EXPECT_EQ(bytes.Fault, album::TAlbumFault::None);
  const std::string path = dir.file("holiday.alb");
  test::WriteFileBytes(path, std::vector<std::uint8_t>(bytes.Bytes.begin(), bytes.Bytes.end()));
  return path;
}

// Three pictures at two per page make two pages, though only the first page's path is printed. The
// second run's options override the album: 20 by 10 at thumbnail size 32 keeps its shape as 32 by
// 16.
TEST(CliPublish, UsesTheAlbumsLayoutUnlessToldOtherwise) {
  test::TTempDir dir;
  const std::string album = WriteAlbumWith(dir, 3);
  std::ostringstream out, err;
  ASSERT_EQ(cli::Run({"publish", album, dir.file("web")}, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), dir.file("web") + "/myphotos_1.html\n");
  EXPECT_TRUE(fs::exists(dir.file("web/myphotos_2.html")));
  EXPECT_TRUE(fs::exists(dir.file("web/tm_p2.jpg")));

  std::ostringstream out2, err2;
  ASSERT_EQ(cli::Run({"publish", album, dir.file("web2"), "--columns", "3", "--page-name", "index.html", "--captions",
                      "caption", "--thumb-size", "32"},
                     out2, err2),
            0)
      << err2.str();
  EXPECT_TRUE(fs::exists(dir.file("web2/index.html")));
  TFileInfo info;
  ASSERT_TRUE(GetFileInfo(dir.file("web2/tm_p0.jpg"), 0, info));
  EXPECT_EQ(info.Info.Width, 32);
  EXPECT_EQ(info.Info.Height, 16);
}

// Status 1 is for an album that is empty or missing, and status 2 is for a missing output folder,
// a thumbnail size of 8 or an unknown captions value. Every refusal writes something to err.
TEST(CliPublish, Refusals) {
  test::TTempDir dir;
  const std::string empty = WriteAlbumWith(dir, 0);
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {{{"publish", empty, dir.file("w")}, 1},
                        {{"publish", dir.file("missing.alb"), dir.file("w")}, 1},
                        {{"publish", empty}, 2},
                        {{"publish", empty, dir.file("w"), "--thumb-size", "8"}, 2},
                        {{"publish", empty, dir.file("w"), "--captions", "all"}, 2}};
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run(c.args, out, err), c.status) << c.args.back();
    EXPECT_FALSE(err.str().empty());
  }
}

}  // namespace
}  // namespace lumora
