// The desktop's thumbnail cache: entries as the standard describes them (name, text
// chunks, permissions), used only while they match their file, rebuilt when stale, never
// trusted when damaged.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "formats/png_text.h"
#include "tests/formats/exif_block_builder.h"
#include "tests/support/test_files.h"
#include "tests/thumbnails/thumbnail_fixtures.h"
#include "thumbnails/engine/md5.h"
#include "thumbnails/engine/thumbnail_cache.h"
#include "thumbnails/engine/thumbnail_maker.h"

namespace lumora::thumbs {
namespace {

// In 0x00BBGGRR this is green 0xC0, which Bgr reads back as {0, 0xC0, 0}.
constexpr TColor kGreen = 0x0000C000;

// home is declared before cache, and members are built in declaration order, so the folder exists
// when cache takes home/thumbnails as its root.
struct CacheFixture : ::testing::Test {
  test::TTempDir home, pictures;
  TThumbnailCache cache{home.file("thumbnails")};
  TThumbnailOptions options{.Tile = {}, .Cache = &cache};

  std::string Picture(const std::string& name, int w, int h, TColor colour = kGreen) {
    const std::string path = pictures.file(name);
    test::WritePicture(path, w, h, colour);
    // A fixed modification time makes the stored Thumb::MTime predictable.
    test::SetModificationTime(path, 1600000000);
    return path;
  }
  std::string EntryOf(const std::string& path, const char* folder = "normal") {
    // The entry's name is the MD5 hex digest of the file's URI.
    return home.file("thumbnails") + "/" + folder + "/" + Md5Hex(FileUri(path)) + ".png";
  }
  // Dereferences the optional, so the entry must have readable text chunks.
  png::TPngTexts TextsOf(const std::string& entry) { return *png::ReadPngTexts(test::ReadFileBytes(entry)); }
};

TEST_F(CacheFixture, MakingATileWritesANormalEntryAsTheStandardSays) {
  const std::string path = Picture("photo.png", 300, 200);
  const TThumbnail made = MakeThumbnail(path, options);
  ASSERT_FALSE(made.Failed) << made.Error;
  EXPECT_FALSE(made.FromCache);

  const std::string entry = EntryOf(path);
  ASSERT_TRUE(std::filesystem::exists(entry));
  // The entry is readable only by its owner, and so are the cache folders the store creates.
  EXPECT_EQ(test::ModeOf(entry), 0600);
  EXPECT_EQ(test::ModeOf(home.file("thumbnails")), 0700);
  EXPECT_EQ(test::ModeOf(home.file("thumbnails/normal")), 0700);
  const auto texts = TextsOf(entry);
  EXPECT_EQ(png::FindPngText(texts, "Thumb::URI"), "file://" + path);
  EXPECT_EQ(png::FindPngText(texts, "Thumb::MTime"), "1600000000");
  EXPECT_EQ(png::FindPngText(texts, "Thumb::Size"), std::to_string(std::filesystem::file_size(path)));
  EXPECT_EQ(png::FindPngText(texts, "Thumb::Image::Width"), "300");
  EXPECT_EQ(png::FindPngText(texts, "Thumb::Image::Height"), "200");

  TPixelGraphic stored;
  stored.LoadFromFile(entry);
  EXPECT_EQ(stored.Width(), 128);
  // 300 x 200 fitted into 128 gives 128 x 85, as 200 * 128 / 300 is 85.3.
  EXPECT_EQ(stored.Height(), 85);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.file("thumbnails/normal")), {}), 1);
}

TEST_F(CacheFixture, SecondVisitUsesTheEntryWithTheSameGeometry) {
  const std::string path = Picture("wide.png", 200, 100);
  const TThumbnail first = MakeThumbnail(path, options);
  // The second call must find the entry the first one wrote.
  const TThumbnail second = MakeThumbnail(path, options);
  ASSERT_FALSE(second.Failed);
  EXPECT_TRUE(second.FromCache);
  for (int y : {0, 31, 32, 63})
    for (int x : {0, 63})
      EXPECT_TRUE(test::Near(test::Bgr(*first.Tile, x, y), test::Bgr(*second.Tile, x, y), 2)) << x << "," << y;
  // 200 x 100 in a 64 tile fills rows 0 to 31, so row 32 is background in both tiles.
  EXPECT_EQ(test::Bgr(*second.Tile, 0, 32), (std::array<int, 3>{230, 255, 254}));
}

TEST_F(CacheFixture, StaleOrForeignEntriesAreRebuilt) {
  const std::string path = Picture("p.png", 100, 100, kGreen);
  MakeThumbnail(path, options);
  // The file changes: a new picture and an older modification time.
  test::WritePicture(path, 100, 100, 0x000000FF);
  // The time goes back, not forward: any mismatch with the stored Thumb::MTime makes the entry
  // stale.
  test::SetModificationTime(path, 1500000000);
  const TThumbnail rebuilt = MakeThumbnail(path, options);
  EXPECT_FALSE(rebuilt.FromCache);
  EXPECT_EQ(test::Bgr(*rebuilt.Tile, 10, 10), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(png::FindPngText(TextsOf(EntryOf(path)), "Thumb::MTime"), "1500000000");
  // The rebuilt entry is then used on the next visit.
  EXPECT_TRUE(MakeThumbnail(path, options).FromCache);

  // An entry under the right name that names another file is not used.
  const std::string other = Picture("other.png", 50, 50);
  std::filesystem::copy_file(EntryOf(path), EntryOf(other), std::filesystem::copy_options::overwrite_existing);
  // The copied entry keeps p.png's URI in Thumb::URI, so it does not match other.png and is
  // rebuilt.
  EXPECT_FALSE(MakeThumbnail(other, options).FromCache);
}

TEST_F(CacheFixture, DamagedEntriesAreNotTrusted) {
  const std::string path = Picture("d.png", 120, 60, kGreen);
  MakeThumbnail(path, options);
  const auto whole = test::ReadFileBytes(EntryOf(path));
  // Cut inside the pixel data, and a file of nothing but text chunks.
  for (size_t keep : {whole.size() - 20, whole.size() / 2, size_t(8), size_t(0)}) {
    test::WriteFileBytes(EntryOf(path), {whole.begin(), whole.begin() + keep});
    const TThumbnail made = MakeThumbnail(path, options);
    // Each damaged entry is replaced by a fresh build, which the next round truncates again.
    ASSERT_FALSE(made.Failed) << keep;
    EXPECT_FALSE(made.FromCache) << keep;
    EXPECT_EQ(test::Bgr(*made.Tile, 10, 10), (std::array<int, 3>{0, 0xC0, 0})) << keep;
  }
}

TEST_F(CacheFixture, EntriesOfOtherProgramsAndTheLargeFolderAreUsed) {
  const std::string path = Picture("l.png", 400, 100);
  const auto stamp = StampOf(path);
  ASSERT_TRUE(stamp.has_value());
  // A large entry of another program, without the picture's size.
  TPixelGraphic big;
  big.Allocate(256, 64, 3);
  big.SetFillColor(0x00FF0000);
  big.Clear();
  // Zero width and height leave the picture's size out of the entry.
  ASSERT_TRUE(cache.Store(*stamp, kLargeFolder, big, 0, 0));
  const TThumbnail made = MakeThumbnail(path, options);
  EXPECT_TRUE(made.FromCache);
  // The 400 x 100 picture and the 256 x 64 entry both fit 64 as 64 x 16, so rows 0 to 15 show
  // colour and row 16 background; blue rather than green proves the entry was read instead of the
  // picture.
  EXPECT_EQ(test::Bgr(*made.Tile, 5, 5), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(test::Bgr(*made.Tile, 5, 16), (std::array<int, 3>{230, 255, 254}));
}

TEST_F(CacheFixture, ThumbnailsInsideTheCacheAreNotCached) {
  const std::string path = Picture("photo.png", 90, 90);
  MakeThumbnail(path, options);
  const std::string entry = EntryOf(path);
  // A file inside the cache root still yields a tile, but no entry is made for it.
  const TThumbnail ofEntry = MakeThumbnail(entry, options);
  EXPECT_FALSE(ofEntry.Failed);
  EXPECT_FALSE(std::filesystem::exists(EntryOf(entry)));
}

TEST_F(CacheFixture, UnwritableCacheStillGivesTiles) {
  const std::string path = Picture("u.png", 90, 40);
  // No folder can be created under /proc, so storing fails, yet the tile is still made.
  const TThumbnailCache nowhere("/proc/no-such-folder/thumbnails");
  const TThumbnail made = MakeThumbnail(path, {.Tile = {}, .Cache = &nowhere});
  EXPECT_FALSE(made.Failed);
  // 90 x 40 becomes 64 x 28 at the top, and (30, 5) lies inside it.
  EXPECT_EQ(test::Bgr(*made.Tile, 30, 5), (std::array<int, 3>{0, 0xC0, 0}));
}

TEST(DefaultCacheRoot, FollowsXdgCacheHome) {
  // The variable is saved and put back or removed at the end, so later tests see the environment
  // unchanged.
  const char* saved = std::getenv("XDG_CACHE_HOME");
  const std::string keep = saved ? saved : "";
  setenv("XDG_CACHE_HOME", "/x/cache", 1);
  EXPECT_EQ(DefaultCacheRoot(), "/x/cache/thumbnails");
  setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored, as the standard says
  // The fallback builds on HOME, which must be set for this check.
  EXPECT_EQ(DefaultCacheRoot(), std::string(std::getenv("HOME")) + "/.cache/thumbnails");
  if (saved) setenv("XDG_CACHE_HOME", keep.c_str(), 1);
  else unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace lumora::thumbs

namespace lumora::thumbs {
namespace {

// A JPEG whose EXIF orientation says "turn 90 degrees clockwise": stored 300 x 100, left
// half red and right half blue, it stands 100 x 300 with red on top.
TEST_F(CacheFixture, TilesAndEntriesStandAsTheCameraHeldThePicture) {
  TPixelGraphic stored;
  stored.Allocate(300, 100, 3);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) stored.SetPixel(x, y, x < 150 ? 0x000000FF : 0x00FF0000);
  const std::string plainPath = pictures.file("plain.jpg");
  stored.SaveToFile(plainPath);
  const std::string path = pictures.file("turned.jpg");
  // Orientation 6 is written into the EXIF data of a copy, leaving the stored pixels as they were.
  test::WriteFileBytes(path, test::WithOrientation(test::ReadFileBytes(plainPath), 6));

  // The first round builds the entry, the second reads it; both must stand upright.
  for (bool fromCache : {false, true}) {
    const TThumbnail made = MakeThumbnail(path, options);
    ASSERT_FALSE(made.Failed) << made.Error;
    EXPECT_EQ(made.FromCache, fromCache);
    // 100 x 300 in 64: 21 x 64 at x = 21.
    EXPECT_EQ(test::Bgr(*made.Tile, 20, 30), (std::array<int, 3>{230, 255, 254})) << fromCache;
    EXPECT_EQ(test::Bgr(*made.Tile, 42, 30), (std::array<int, 3>{230, 255, 254})) << fromCache;
    // JPEG's loss allows up to 60 per channel; the top of the tile must be red and the bottom
    // blue.
    EXPECT_TRUE(test::Near(test::Bgr(*made.Tile, 31, 5), {0, 0, 255}, 60)) << fromCache;
    EXPECT_TRUE(test::Near(test::Bgr(*made.Tile, 31, 58), {255, 0, 0}, 60)) << fromCache;
  }
  const auto texts = TextsOf(EntryOf(path));
  EXPECT_EQ(png::FindPngText(texts, "Thumb::Image::Width"), "100");
  EXPECT_EQ(png::FindPngText(texts, "Thumb::Image::Height"), "300");
  TPixelGraphic entry;
  entry.LoadFromFile(EntryOf(path));
  // The entry is 128 high, and 100 * 128 / 300 is 42.7, so it is 42 wide.
  EXPECT_EQ(entry.Width(), 42);
  EXPECT_EQ(entry.Height(), 128);
}

}  // namespace
}  // namespace lumora::thumbs
