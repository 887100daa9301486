// Publishing an album into a folder: the files written, copy or re-encode, the sources
// left untouched when the web folder is their own folder, failed entries, cancelling and
// hostile file names.
#include "web/web_publisher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "imaging/core/codec_settings.h"
#include "imaging/core/registry.h"
#include "tests/support/test_files.h"
#include "tests/support/test_support.h"

namespace lumora::web {
namespace {

namespace fs = std::filesystem;

// The extension of `path` sets the format written. The seed makes each picture's pixels differ.
void WritePicture(const std::string& path, int w, int h, std::uint32_t seed) {
  TPixelGraphic picture;
  test::RandomPicture(picture, w, h, seed);
  picture.SaveToFile(path);
}

// A file that cannot be read fails the current test, and its default info is returned.
TImageInfo InfoOf(const std::string& path) {
  TFileInfo info;
  EXPECT_TRUE(GetFileInfo(path, 0, info)) << path;
  return info.Info;
}

// Maps each full path directly in `folder`, without recursion, to its bytes. Runs are compared by
// these snapshots.
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const fs::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& item : fs::directory_iterator(folder))
    files[item.path().string()] = test::ReadFileBytes(item.path());
  return files;
}

std::string ReadText(const std::string& path) {
  const auto bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Thumbnails are fitted to 32, display images to at most 50, and pages hold two cells. Four
// entries therefore give two pages named with _1 and _2. small.jpg (50x30) is within the limit and
// copied byte for byte. tall.png (40x60) is reduced to 33x50, since 40*50/60 = 33. big.jpg (60x40)
// becomes 50x33. turned.jpg is re-encoded, not reduced.
TEST(WebPublisher, CopiesUnturnedJPEGsAndReencodesTheRest) {
  test::TTempDir src, web;
  WritePicture(src.file("wide.jpg"), 60, 40, 1);
  WritePicture(src.file("tall.png"), 40, 60, 2);
  WritePicture(src.file("turned.jpg"), 40, 30, 3);
  WritePicture(src.file("big.jpg"), 60, 40, 4);
  TPublishSettings settings;
  // This folder does not exist yet; Publish must create it.
  settings.Folder = web.file("site");  // created by publishing
  settings.ThumbnailSize = 32;
  settings.MaxSize = 50;
  settings.Style.Columns = 2;
  settings.Style.Rows = 1;
  WritePicture(src.file("small.jpg"), 50, 30, 5);
  // The third field 1 turns turned.jpg, so its 40x30 pixels publish as 30x40 with a 24x32
  // thumbnail.
  const std::vector<TAlbumEntry> entries = {{src.file("small.jpg"), "", 0},
                                            {src.file("tall.png"), "", 0},
                                            {src.file("turned.jpg"), "", 1},
                                            {src.file("big.jpg"), "", 0}};
  std::vector<int> progress;
  const TPublishReport report =
      Publish(entries, settings, {.Progress = [&](int done, int) { progress.push_back(done); }, .Cancelled = {}});
  // The message is built only when the check fails, that is when Failures has an entry for front()
  // to read.
  EXPECT_TRUE(report.Failures.empty()) << report.Failures.front();
  EXPECT_EQ(report.PagesWritten, 2);
  EXPECT_EQ(report.FirstPage, settings.Folder + "/myphotos_1.html");
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4}));
  const std::string site = settings.Folder + "/";
  EXPECT_EQ(test::ReadFileBytes(site + "small.jpg"), test::ReadFileBytes(src.file("small.jpg")));  // copied
  struct Expect {
    const char* file;
    int w, h;
  };
  // Thumbnails are fitted to 32: 50x30 gives 32x19 (30*32/50 = 19.2), and 40x60 gives 21x32.
  const Expect sizes[] = {{"tm_small.jpg", 32, 19}, {"tall.jpg", 33, 50},      {"tm_tall.jpg", 21, 32},
                          {"turned.jpg", 30, 40},   {"tm_turned.jpg", 24, 32},  // within Max Size: not reduced
                          {"big.jpg", 50, 33},      {"tm_big.jpg", 32, 21}};
  for (const Expect& e : sizes) {
    const TImageInfo info = InfoOf(site + e.file);
    EXPECT_EQ(info.Width, e.w) << e.file;
    EXPECT_EQ(info.Height, e.h) << e.file;
    EXPECT_TRUE(HasJPEGContent(site + e.file)) << e.file;
  }
  EXPECT_NE(ReadText(site + "myphotos_2.html").find("<a href=\"myphotos_1.html\">1</a> 2</p>"), std::string::npos);
}

// When publishing into the sources' own folder, every file already there must keep its bytes. Each
// published name must therefore skip existing names, and nothing may be written through a symbolic
// link, even to a file outside the folder. The expected names follow from this. a.jpg exists, so
// the first entry becomes a_2.jpg and a.png becomes a_3.jpg. tm_b.jpg exists, so b.bmp becomes
// b_2.jpg. The links c.jpg and tm_d.jpg push c.tga and d.bmp to c_2.jpg and d_2.jpg.
TEST(WebPublisher, PublishingIntoThePicturesOwnFolderLeavesEverySourceAlone) {
  test::TTempDir dir;
  WritePicture(dir.file("a.jpg"), 30, 20, 1);
  WritePicture(dir.file("a.png"), 20, 30, 2);
  WritePicture(dir.file("tm_b.jpg"), 10, 10, 3);  // a source that has a thumbnail's name
  WritePicture(dir.file("b.bmp"), 16, 16, 4);
  // A read-only source; a copy over it would fail or change it.
  chmod(dir.file("a.jpg").c_str(), 0444);
  // Writing c.jpg would overwrite a.png through this link.
  fs::create_symlink(dir.file("a.png"), dir.file("c.jpg"));  // publishing c.tga must not write through it
  WritePicture(dir.file("c.tga"), 12, 12, 5);
  test::TTempDir elsewhere;
  WritePicture(elsewhere.file("keep.png"), 6, 6, 6);
  const auto kept = test::ReadFileBytes(elsewhere.file("keep.png"));
  fs::create_symlink(elsewhere.file("keep.png"), dir.file("tm_d.jpg"));  // nor through this one
  WritePicture(dir.file("d.bmp"), 14, 14, 7);
  const auto before = Snapshot(dir.path());
  TPublishSettings settings;
  settings.Folder = dir.path().string();
  const std::vector<TAlbumEntry> entries = {{dir.file("a.jpg"), "", 0},    {dir.file("a.png"), "", 0},
                                            {dir.file("b.bmp"), "", 0},    {dir.file("c.tga"), "", 0},
                                            {dir.file("tm_b.jpg"), "", 0}, {dir.file("d.bmp"), "", 0}};
  const TPublishReport report = Publish(entries, settings);
  EXPECT_TRUE(report.Failures.empty()) << report.Failures.front();
  const auto after = Snapshot(dir.path());
  // Only files present before are checked; the new published files may be added.
  for (const auto& [path, bytes] : before) {
    ASSERT_TRUE(after.count(path)) << path;
    EXPECT_EQ(after.at(path), bytes) << path;
  }
  EXPECT_EQ(test::ReadFileBytes(elsewhere.file("keep.png")), kept);
  const std::string page = ReadText(dir.file("myphotos.html"));
  for (const char* name : {"a_2.jpg", "a_3.jpg", "b_2.jpg", "c_2.jpg", "tm_b_3.jpg", "d_2.jpg"}) {
    EXPECT_TRUE(fs::exists(dir.file(name))) << name;
    EXPECT_NE(page.find(std::string("href=\"") + name + "\""), std::string::npos) << name;
  }
}

// A missing file, a truncated JPEG and a non-picture each fail on their own, and the other entries
// are still published. A failed entry keeps its cell, showing its caption with no picture.
// Captions are trimmed, so "  Time: 10:30 " shows as "Time: 10:30".
TEST(WebPublisher, FailedEntriesAreListedAndTheRestIsPublished) {
  test::TTempDir src, web;
  WritePicture(src.file("good.jpg"), 20, 20, 1);
  auto bytes = test::ReadFileBytes(src.file("good.jpg"));
  // Keeps the first third of a valid JPEG.
  bytes.resize(bytes.size() / 3);
  test::WriteFileBytes(src.file("cut.jpg"), bytes);
  test::WriteFileBytes(src.file("noise.png"), {'x', 'y', 'z'});
  TPublishSettings settings;
  settings.Folder = web.path().string();
  settings.Captions = TCaptionOption::Caption;
  const std::vector<TAlbumEntry> entries = {{src.file("missing.jpg"), "gone", 0},
                                            {src.file("cut.jpg"), "cut", 0},
                                            {src.file("noise.png"), "noise", 0},
                                            {src.file("good.jpg"), "  Time: 10:30 ", 0}};
  const TPublishReport report = Publish(entries, settings);
  EXPECT_EQ(report.PagesWritten, 1);
  // The truncated file may decode partly and publish, so there are two or three failures.
  EXPECT_GE(report.Failures.size(), 2u);  // a truncated JPEG may still decode its top rows
  EXPECT_LE(report.Failures.size(), 3u);
  const std::string page = ReadText(web.file("myphotos.html"));
  EXPECT_NE(page.find("<td align=\"center\">gone</td>"), std::string::npos);
  EXPECT_NE(page.find("<td align=\"center\">noise</td>"), std::string::npos);
  EXPECT_NE(page.find("src=\"tm_good.jpg\"><BR>Time: 10:30</td>"), std::string::npos);
  // A failed entry leaves no display file behind.
  EXPECT_FALSE(fs::exists(web.file("missing.jpg")));
}

// With one cell per page every entry is its own page. Cancelled returns true once two entries are
// done. The two pages written so far must be complete, page 3 must not exist, and the third
// picture (p2.bmp, published as p2.jpg) must not be written.
TEST(WebPublisher, CancelKeepsTheWrittenPagesWhole) {
  test::TTempDir src, web;
  std::vector<TAlbumEntry> entries;
  for (int i = 0; i < 4; ++i) {
    WritePicture(src.file("p" + std::to_string(i) + ".bmp"), 8, 8, i);
    entries.push_back({src.file("p" + std::to_string(i) + ".bmp"), "", 0});
  }
  TPublishSettings settings;
  settings.Folder = web.path().string();
  settings.Style.Columns = 1;
  settings.Style.Rows = 1;
  int done = 0;
  const TPublishReport report =
      Publish(entries, settings, {.Progress = [&](int d, int) { done = d; }, .Cancelled = [&] { return done == 2; }});
  EXPECT_TRUE(report.Cancelled);
  EXPECT_EQ(report.PagesWritten, 2);
  EXPECT_TRUE(fs::exists(web.file("myphotos_2.html")));
  EXPECT_FALSE(fs::exists(web.file("myphotos_3.html")));
  EXPECT_FALSE(fs::exists(web.file("p2.jpg")));
}

// One thread and two threads must give identical files, progress 1 to 9 in order, and failures in
// album order. Nine entries on 2x2 pages give three pages. The seven existing pictures each give a
// display image and a thumbnail, so 3 + 2*7 files. Entries 4 and 7 end in .png, since 4 % 3 and 7
// % 3 are 1.
TEST(WebPublisher, SeveralThreadsWriteTheSameFilesAndReportInAlbumOrder) {
  test::TTempDir src;
  std::vector<TAlbumEntry> entries;
  for (int i = 0; i < 9; ++i) {
    const std::string name = src.file("p" + std::to_string(i) + (i % 3 ? ".png" : ".jpg"));
    // Sizes grow with i, from 70x50 up to 174x106, so entries differ. Some go over MaxSize 60 and
    // some do not.
    if (i != 4 && i != 7) WritePicture(name, 70 + 13 * i, 50 + 7 * i, i);  // 4 and 7 are missing
    // The turn count cycles through 0 to 3.
    entries.push_back({name, "c" + std::to_string(i), i % 4});
  }
  std::map<std::string, std::vector<std::uint8_t>> files[2];
  std::vector<std::string> failures[2];
  for (int threads : {1, 2}) {
    test::TTempDir web;
    TPublishSettings settings;
    settings.Folder = web.file("site");
    settings.ThumbnailSize = 32;
    settings.MaxSize = 60;
    settings.Threads = threads;
    settings.Style.Columns = 2;
    settings.Style.Rows = 2;
    std::vector<int> progress;
    const TPublishReport report =
        Publish(entries, settings, {.Progress = [&](int done, int) { progress.push_back(done); }, .Cancelled = {}});
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(report.PagesWritten, 3);
    failures[threads - 1] = report.Failures;
    // Keyed by file name alone, because each run publishes into a different temporary folder.
    for (const auto& [path, bytes] : Snapshot(settings.Folder))
      files[threads - 1][fs::path(path).filename().string()] = bytes;
  }
  EXPECT_EQ(files[0].size(), 3u + 2u * 7u);
  // Byte-identical, pages included.
  EXPECT_TRUE(files[0] == files[1]);
  ASSERT_EQ(failures[1].size(), 2u);
  EXPECT_NE(failures[1][0].find("p4.png"), std::string::npos);
  EXPECT_NE(failures[1][1].find("p7.png"), std::string::npos);
  EXPECT_EQ(failures[0], failures[1]);
}

// The files on disk keep the raw hostile name, and only the page text encodes it. The background
// file is copied under the bg_ prefix with its own extension, and the body tag refers to it
// percent-encoded. The title must not inject a script.
TEST(WebPublisher, HostileNamesAndBackgroundStayInsideTheirAttributes) {
  test::TTempDir src, web;
  const std::string hostile = "\"><img src=x onerror=alert(1)> #1?.png";
  WritePicture(src.file(hostile), 10, 10, 1);
  WritePicture(src.file("paper 1.png"), 4, 4, 2);
  TPublishSettings settings;
  settings.Folder = web.path().string();
  settings.Captions = TCaptionOption::Filename;
  settings.BackgroundFile = src.file("paper 1.png");
  settings.Style.Title = "<script>alert(2)</script>";
  const TPublishReport report = Publish({{src.file(hostile), "", 0}}, settings);
  EXPECT_TRUE(report.Failures.empty()) << report.Failures.front();
  const std::string page = ReadText(web.file("myphotos.html"));
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<img src"), std::string::npos);
  EXPECT_NE(page.find("<body background=\"bg_paper%201.png\">"), std::string::npos);
  EXPECT_TRUE(fs::exists(web.file("bg_paper 1.png")));
  EXPECT_TRUE(fs::exists(web.file("\"><img src=x onerror=alert(1)> #1?.jpg")));
  EXPECT_TRUE(fs::exists(web.file("tm_\"><img src=x onerror=alert(1)> #1?.jpg")));
}

// The JPEG at `path` with an EXIF block (APP1 after SOI) whose picture IFD points to an
// empty GPS IFD.
void AddGPSBlock(const std::string& path) {
  // TIFF offsets count from the "II" byte-order mark. The first IFD at 8 takes 2 + 12 + 4 = 18
  // bytes, so the GPS IFD follows at 26.
  const std::vector<std::uint8_t> app1 = {
      0xFF, 0xE1, 0x00, 0x28, 'E', 'x', 'i', 'f', 0, 0,               // marker, length 40, "Exif\0\0"
      'I',  'I',  0x2A, 0,    8,   0,   0,   0,                       // TIFF header, IFD at 8
      1,    0,    0x25, 0x88, 4,   0,   1,   0,   0, 0, 26, 0, 0, 0,  // one entry: GPSInfo, LONG, 26
      0,    0,    0,    0,                                            // no next IFD
      0,    0,    0,    0,    0,   0};                                // the GPS IFD: no entries
  auto bytes = test::ReadFileBytes(path);
  // Offset 2 is right after the two start-of-image bytes, so the EXIF block becomes the first
  // segment.
  bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
  test::WriteFileBytes(path, bytes);
}

// The bytes from the start of the scan on.
std::vector<std::uint8_t> ImageData(const std::vector<std::uint8_t>& jpeg) {
  const std::uint8_t sos[] = {0xFF, 0xDA};
  // Searches for the start-of-scan marker; if the marker is not found the result is empty.
  return {std::search(jpeg.begin(), jpeg.end(), std::begin(sos), std::end(sos)), jpeg.end()};
}

// plain.jpg is copied unchanged either way. With RemoveLocation, gps.jpg must lose its location
// and only its metadata may change: the scan data is equal while the whole file differs, so it is
// not re-encoded. Without RemoveLocation, it is byte-identical. Thumbnails never carry a location,
// and the display size stays 20x10.
TEST(WebPublisher, LocationDataIsNotPublishedUnlessAllowed) {
  test::TTempDir src, web;
  WritePicture(src.file("plain.jpg"), 20, 10, 1);
  WritePicture(src.file("gps.jpg"), 20, 10, 2);
  AddGPSBlock(src.file("gps.jpg"));
  ASSERT_TRUE(CarriesLocation(src.file("gps.jpg")));
  ASSERT_FALSE(CarriesLocation(src.file("plain.jpg")));
  for (bool remove : {true, false}) {
    TPublishSettings settings;
    settings.Folder = web.file(remove ? "removed" : "kept");
    settings.RemoveLocation = remove;
    const TPublishReport report = Publish({{src.file("plain.jpg"), "", 0}, {src.file("gps.jpg"), "", 0}}, settings);
    ASSERT_TRUE(report.Failures.empty()) << report.Failures.front();
    const std::string site = settings.Folder + "/";
    EXPECT_EQ(test::ReadFileBytes(site + "plain.jpg"), test::ReadFileBytes(src.file("plain.jpg")));
    EXPECT_EQ(CarriesLocation(site + "gps.jpg"), !remove);
    // Only the location leaves: the image data is the source's byte for byte.
    const std::vector<std::uint8_t> published = test::ReadFileBytes(site + "gps.jpg");
    const std::vector<std::uint8_t> source = test::ReadFileBytes(src.file("gps.jpg"));
    EXPECT_EQ(ImageData(published), ImageData(source));
    EXPECT_EQ(published == source, !remove);
    EXPECT_FALSE(CarriesLocation(site + "tm_gps.jpg"));
    const TImageInfo info = InfoOf(site + "gps.jpg");
    EXPECT_EQ(info.Width, 20);
    EXPECT_EQ(info.Height, 10);
  }
}

// ".html" gives an empty base name, so Publish reports exactly one failure and writes no page,
// even with no entries.
TEST(WebPublisher, RefusesAPageNameWithoutABaseName) {
  test::TTempDir web;
  TPublishSettings settings;
  settings.Folder = web.path().string();
  settings.PageName = ".html";
  const TPublishReport report = Publish({}, settings);
  ASSERT_EQ(report.Failures.size(), 1u);
  EXPECT_EQ(report.PagesWritten, 0);
}

}  // namespace
}  // namespace lumora::web
