// Saving thumbnail files: names and entries of the dialog, numbering within a run, the
// originals never replaced, existing files replaced only when asked, every format
// written and read back, failures told apart.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_files.h"
#include "tests/thumbnails/thumbnail_fixtures.h"
#include "thumbnails/engine/thumbnail_save.h"

namespace lumora::thumbs {
namespace {

// ThumbnailFileName keeps the source's name up to its first dot with its case as it is, puts the
// prefix before it and the new extension after it, so "holiday.2001.jpg" becomes "thm_holiday.png"
// and a name with no dot is used whole. SizeOfEntry reads the number that starts the entry and
// gives 0 when there is none, and ExtensionOfEntry gives the lower-case letters before " - ".
TEST(ThumbnailSave, NamesAndDialogEntries) {
  const std::tuple<std::string, std::string, std::string, std::string> names[] = {
      {"photo.jpg", "thm_", "png", "thm_photo.png"}, {"holiday.2001.jpg", "thm_", "png", "thm_holiday.png"},
      {"PHOTO.JPG", "thm_", "bmp", "thm_PHOTO.bmp"}, {"README", "t", "tga", "tREADME.tga"},
      {"photo.jpg", "", "jpg", "photo.jpg"},
  };
  for (const auto& [name, prefix, extension, expected] : names)
    EXPECT_EQ(ThumbnailFileName(name, prefix, extension), expected) << name;
  const std::pair<std::string, int> sizes[] = {{"64 X 64", 64},    {"80 X 80", 80}, {"96 X 96", 96},
                                               {"128 X 128", 128}, {"", 0},         {"X 64", 0}};
  for (const auto& [entry, size] : sizes) EXPECT_EQ(SizeOfEntry(entry), size) << entry;
  EXPECT_EQ(ExtensionOfEntry("BMP - bitmap"), "bmp");
  EXPECT_EQ(ExtensionOfEntry("JPG - jpeg (jfif compliant)"), "jpg");
  EXPECT_EQ(ExtensionOfEntry("TIF - Tagged Image File Format"), "tif");
}

// dir holds the sources and out is where saves go. The params are size 96, extension png and
// prefix thm_, with the folder set to out in the constructor. Picture writes a w by h picture
// whose colour reads back from Bgr as {0, 0, 255}, which is red.
struct SaveFixture : ::testing::Test {
  test::TTempDir dir, out;
  TThumbnailSaveParams params{96, "png", "", "thm_"};
  SaveFixture() { params.Folder = out.path().string(); }
  std::string Picture(const std::string& name, int w = 300, int h = 200) {
    test::WritePicture(dir.file(name), w, h, 0x000000FF);
    return dir.file(name);
  }
};

// 300 by 200 scales to 96 by 64. Because (40, 30) is red and (40, 64) is the background, the
// picture must fill rows 0 to 63 of the square tile, and the rows below it show the pale yellow
// {230, 255, 254}.
TEST_F(SaveFixture, PhotoBecomesA96PixelPngOnPaleYellow) {
  const auto plans = PlanThumbnailSaves({Picture("photo.jpg")}, params);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].Target, out.file("thm_photo.png"));
  EXPECT_EQ(SaveThumbnail(plans[0], params).Outcome, TSaveOutcome::Written);
  TPixelGraphic saved;
  saved.LoadFromFile(out.file("thm_photo.png"));
  ASSERT_EQ(saved.Width(), 96);
  ASSERT_EQ(saved.Height(), 96);
  EXPECT_TRUE(test::Near(test::Bgr(saved, 40, 30), {0, 0, 255}, 12));  // JPEG source: nearly red
  EXPECT_EQ(test::Bgr(saved, 40, 64), (std::array<int, 3>{230, 255, 254}));
}

// A name already planned in this run gets a 1 appended, and a further clash appends another 1
// rather than counting up. So the three sources that all reduce to "holiday" get thm_holiday,
// thm_holiday1 and thm_holiday11.
TEST_F(SaveFixture, NamesTakenWithinARunAreNumbered) {
  const auto plans =
      PlanThumbnailSaves({Picture("holiday.2001.jpg"), Picture("holiday.2002.jpg"), Picture("holiday.png")}, params);
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].Target, out.file("thm_holiday.png"));
  EXPECT_EQ(plans[1].Target, out.file("thm_holiday1.png"));
  EXPECT_EQ(plans[2].Target, out.file("thm_holiday11.png"));
}

// An empty prefix and the jpg extension, saving into the sources' own folder, make each target the
// source itself. The plan marks it IsSource, and the save is refused even with Replace set, so the
// bytes stay as they were.
TEST_F(SaveFixture, AnEmptyPrefixIntoTheSourcesFolderLeavesTheOriginalsAlone) {
  const std::string photo = Picture("photo.jpg");
  const std::string other = Picture("other.jpg");
  const auto before = test::ReadFileBytes(photo);
  params.Prefix = "";
  params.Extension = "jpg";
  // The trailing slash means the folder is not textually the one the sources were written under,
  // so spotting the source cannot rest on comparing path strings.
  params.Folder = dir.path().string() + "/";
  auto plans = PlanThumbnailSaves({photo, other}, params);
  for (auto& plan : plans) {
    EXPECT_EQ(plan.Step, TSaveStep::IsSource);
    plan.Replace = true;  // even when told to replace
    EXPECT_EQ(SaveThumbnail(plan, params).Outcome, TSaveOutcome::Refused);
  }
  EXPECT_EQ(test::ReadFileBytes(photo), before);

  // Another name of the same file is the same file.
  std::filesystem::create_symlink(dir.path(), out.file("link"));
  params.Folder = out.file("link");
  EXPECT_EQ(PlanThumbnailSaves({photo}, params)[0].Step, TSaveStep::IsSource);
}

// A target that already exists is planned as Exists. Saving it without Replace gives Skipped and
// leaves the old three bytes alone. The same plan with Replace set writes a real 96 wide picture
// over them.
TEST_F(SaveFixture, ExistingFilesAreReplacedOnlyWhenAsked) {
  test::WriteFileBytes(out.file("thm_photo.png"), {'o', 'l', 'd'});
  auto plan = PlanThumbnailSaves({Picture("photo.jpg")}, params)[0];
  EXPECT_EQ(plan.Step, TSaveStep::Exists);
  EXPECT_EQ(SaveThumbnail(plan, params).Outcome, TSaveOutcome::Skipped);
  EXPECT_EQ(test::ReadFileBytes(out.file("thm_photo.png")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  plan.Replace = true;
  EXPECT_EQ(SaveThumbnail(plan, params).Outcome, TSaveOutcome::Written);
  TPixelGraphic saved;
  saved.LoadFromFile(out.file("thm_photo.png"));
  EXPECT_EQ(saved.Width(), 96);
}

// Each extension gives its own target name in out, so five saves leave exactly five files. Pixel
// (3, 20) is background, so the 50 by 40 source is not grown to the 64 wide tile, while (30, 20)
// is still the picture.
TEST_F(SaveFixture, EveryFormatIsWrittenAndReadsBack) {
  const std::string source = Picture("p.png", 50, 40);
  for (const char* extension : {"bmp", "jpg", "tif", "png", "tga"}) {
    params.Extension = extension;
    params.Size = 64;
    const auto plan = PlanThumbnailSaves({source}, params)[0];
    ASSERT_EQ(SaveThumbnail(plan, params).Outcome, TSaveOutcome::Written) << extension;
    TPixelGraphic saved;
    saved.LoadFromFile(plan.Target);
    EXPECT_EQ(saved.Width(), 64) << extension;
    EXPECT_TRUE(test::Near(test::Bgr(saved, 30, 20), {0, 0, 255}, 12)) << extension;
    EXPECT_TRUE(test::Near(test::Bgr(saved, 3, 20), {230, 255, 254}, 12)) << extension;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 5);  // no temporary files left
}

// A source no reader accepts gives ReadError. A folder under /proc that does not exist still gets
// a plan, and saving it gives WriteError with a reason.
TEST_F(SaveFixture, ReadAndWriteFailuresAreToldApart) {
  test::WriteFileBytes(dir.file("bad.jpg"), {1, 2, 3});
  EXPECT_EQ(SaveThumbnail(PlanThumbnailSaves({dir.file("bad.jpg")}, params)[0], params).Outcome,
            TSaveOutcome::ReadError);
  params.Folder = "/proc/no-such-folder";
  const TSaveReport report = SaveThumbnail(PlanThumbnailSaves({Picture("ok.png")}, params)[0], params);
  EXPECT_EQ(report.Outcome, TSaveOutcome::WriteError);
  EXPECT_FALSE(report.Reason.empty());
}

// The save run is never started here, so constructing it begins the work, and Wait returns once
// every plan has a report. The reports come in the order of the sources.
TEST_F(SaveFixture, RunReportsEveryFileInOrder) {
  std::vector<std::string> sources;
  for (int k = 0; k < 6; ++k) sources.push_back(Picture("s" + std::to_string(k) + ".png", 80, 60));
  TThumbnailSaveRun run(PlanThumbnailSaves(sources, params), params);
  run.Wait();
  const auto reports = run.TakeReports();
  ASSERT_EQ(reports.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(reports[k].Plan.Source, sources[k]);
    EXPECT_EQ(reports[k].Outcome, TSaveOutcome::Written);
  }
  EXPECT_TRUE(run.Finished());
}

}  // namespace
}  // namespace lumora::thumbs
