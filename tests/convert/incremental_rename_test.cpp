// Renaming files into one numbered series: the names, and that no file is ever lost or
// replaced, also when the new names overlap the old ones or a rename fails half way.
#include "convert/incremental_rename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "fileops/fault_seam.h"
#include "tests/support/test_files.h"

namespace lumora::convert {
namespace {

using test::TTempDir;

// Both helpers use binary mode so the bytes written and read back are compared unchanged.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Every file of the folder with its contents (hidden ones too).
std::map<std::string, std::string> Contents(const TTempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files[entry.path().filename().string()] = ReadText(entry.path().string());
  return files;
}

TEST(SeriesNumberText, PadsToTheLengthOfTheFirstNumberAndNeverCuts) {
  struct Case {
    std::string first;
    int count;
    std::vector<std::string> names;
  };
  // The first number's length is the minimum width, and a number never gets cut. So "0099" goes on
  // to "0100", while "7" grows to "10" and "99" to "100".
  const Case cases[] = {
      {"001", 3, {"_001", "_002", "_003"}},
      {"7", 4, {"_7", "_8", "_9", "_10"}},
      {"0099", 2, {"_0099", "_0100"}},
      {"99", 2, {"_99", "_100"}},
      {"0", 2, {"_0", "_1"}},
      {"00000", 1, {"_00000"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths;
    for (int i = 0; i < c.count; ++i) paths.push_back("/p/f" + std::to_string(i) + ".jpg");
    const TSeriesNaming naming{"N", c.first};
    // The naming must be accepted before its targets are checked.
    ASSERT_EQ(CheckSeriesNaming(naming, paths), TSeriesProblem::None) << c.first;
    const std::vector<std::string> targets = SeriesTargets(paths, naming);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(targets[i], "/p/N" + c.names[i] + ".jpg") << c.first;
  }
}

TEST(SeriesTargets, KeepFolderAndExtensionWithItsCase) {
  const std::vector<std::string> paths = {"/a/holiday.jpg", "/b.d/beach.JPG",  "/a/dog.gif", "/a/.bashrc",
                                          "/a/noext",       "/a/two.dots.png", "/a/end."};
  // Default naming gives "NewName" from "001". Each file keeps its folder and its extension with
  // that extension's case. ".bashrc" is kept as an extension, a file with no extension gets none,
  // and a trailing full stop stays.
  const std::vector<std::string> expected = {"/a/NewName_001.jpg",    "/b.d/NewName_002.JPG", "/a/NewName_003.gif",
                                             "/a/NewName_004.bashrc", "/a/NewName_005",       "/a/NewName_006.png",
                                             "/a/NewName_007."};
  EXPECT_EQ(SeriesTargets(paths, {}), expected);
}

TEST(CheckSeriesNaming, RefusesNamesThatAreNotOneFileName) {
  const std::vector<std::string> paths = {"/p/a.jpg"};
  struct Case {
    TSeriesNaming naming;
    TSeriesProblem problem;
  };
  // A slash makes any name invalid, "/.." included, while ".." alone is accepted because it only
  // begins a longer name.
  const Case cases[] = {
      {{"", "001"}, TSeriesProblem::EmptyName},
      {{"a/b", "001"}, TSeriesProblem::InvalidName},
      {{"/..", "001"}, TSeriesProblem::InvalidName},
      {{std::string("a\0b", 3), "001"}, TSeriesProblem::InvalidName},
      {{"x", ""}, TSeriesProblem::EmptyNumber},
      {{"x", "1a"}, TSeriesProblem::InvalidNumber},
      {{"x", "-1"}, TSeriesProblem::InvalidNumber},
      {{"x", std::string(19, '9')}, TSeriesProblem::InvalidNumber},
      {{std::string(250, 'n'), "001"}, TSeriesProblem::NameTooLong},
      {{"..", "001"}, TSeriesProblem::None},  // gives ".._001.jpg", an ordinary name
  };
  for (const Case& c : cases) EXPECT_EQ(CheckSeriesNaming(c.naming, paths), c.problem) << c.naming.baseName;
}

TEST(RenameSeries, RenamesAcrossTwoFoldersInOneRunningSeries) {
  TTempDir dir;
  std::filesystem::create_directory(dir.path() / "b");
  WriteText(dir.file("holiday.jpg"), "1");
  WriteText(dir.file("b/beach.JPG"), "2");
  WriteText(dir.file("dog.gif"), "3");
  // One counter runs over all files, so the file in folder "b" gets 002 between the other two.
  const auto lines = RenameSeries({dir.file("holiday.jpg"), dir.file("b/beach.JPG"), dir.file("dog.gif")}, {});
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_TRUE(line.Renamed()) << line.oldPath;
  EXPECT_EQ(ReadText(dir.file("NewName_001.jpg")), "1");
  EXPECT_EQ(ReadText(dir.file("b/NewName_002.JPG")), "2");
  EXPECT_EQ(ReadText(dir.file("NewName_003.gif")), "3");
  EXPECT_EQ(RenameLineText(lines[1]), dir.file("b/NewName_002.JPG"));
}

TEST(RenameSeries, NeverReplacesAFileOutsideTheSeries) {
  TTempDir dir;
  WriteText(dir.file("a.jpg"), "a");
  WriteText(dir.file("b.jpg"), "b");
  WriteText(dir.file("NewName_001.jpg"), "precious");
  const auto lines = RenameSeries({dir.file("a.jpg"), dir.file("b.jpg")}, {});
  EXPECT_FALSE(lines[0].Renamed());
  // A failed line reads "ERROR * " followed by the path where the file still is.
  EXPECT_EQ(RenameLineText(lines[0]), "ERROR * " + dir.file("a.jpg"));
  EXPECT_TRUE(lines[1].Renamed());  // the number advanced past the failure
  // The taken name belongs to no file of the list, so it is kept and "a.jpg" stays as it was.
  const std::map<std::string, std::string> expected = {
      {"a.jpg", "a"}, {"NewName_001.jpg", "precious"}, {"NewName_002.jpg", "b"}};
  EXPECT_EQ(Contents(dir), expected);
}

TEST(RenameSeries, ASecondRunFailsWhereTheNamesAreTakenAndLosesNothing) {
  TTempDir dir;
  WriteText(dir.file("x.jpg"), "x");
  WriteText(dir.file("y.jpg"), "y");
  // The first run leaves x as NewName_001 and y as NewName_002.
  RenameSeries({dir.file("x.jpg"), dir.file("y.jpg")}, {});
  WriteText(dir.file("z.jpg"), "z");
  WriteText(dir.file("w.jpg"), "w");
  const auto lines =
      RenameSeries({dir.file("z.jpg"), dir.file("w.jpg"), dir.file("NewName_001.jpg")}, {"NewName", "2"});
  // z wants NewName_2 (free); w wants NewName_3 (free); NewName_001 wants NewName_4.
  for (const auto& line : lines) EXPECT_TRUE(line.Renamed()) << line.oldPath;
  // Its two files would be numbered 2 and 3 from "2".
  const auto again = RenameSeries({dir.file("NewName_002.jpg"), dir.file("NewName_3.jpg")}, {"NewName", "2"});
  // NewName_002 -> NewName_2 is taken by z, which is not in the list; NewName_3 -> NewName_3 is itself.
  EXPECT_FALSE(again[0].Renamed());
  EXPECT_TRUE(again[1].Renamed());
  const std::map<std::string, std::string> expected = {
      {"NewName_002.jpg", "y"}, {"NewName_2.jpg", "z"}, {"NewName_3.jpg", "w"}, {"NewName_4.jpg", "x"}};
  EXPECT_EQ(Contents(dir), expected);
}

TEST(RenameSeries, AMissingOrRepeatedFileFailsOnItsOwnLine) {
  TTempDir dir;
  WriteText(dir.file("a.jpg"), "a");
  // The missing file fails but still uses number 001, so "a.jpg" becomes 002. Its repeat fails
  // because the file has already moved.
  const auto lines = RenameSeries({dir.file("gone.jpg"), dir.file("a.jpg"), dir.file("a.jpg")}, {});
  EXPECT_FALSE(lines[0].Renamed());
  EXPECT_TRUE(lines[1].Renamed());
  EXPECT_FALSE(lines[2].Renamed());
  EXPECT_EQ(ReadText(dir.file("NewName_002.jpg")), "a");
}

// Ten files NewName_001 ... NewName_010 renumbered from 002: every new name but the last
// is the old name of another file of the series.
std::vector<std::string> TenNumberedFiles(const TTempDir& dir) {
  std::vector<std::string> paths;
  for (int i = 1; i <= 10; ++i) {
    paths.push_back(dir.file("NewName_" + SeriesNumberText(i, 3) + ".jpg"));
    WriteText(paths.back(), "file " + std::to_string(i));
  }
  return paths;
}

TEST(RenameSeries, RenumbersASeriesOverItsOwnNames) {
  for (const bool backwards : {false, true}) {
    TTempDir dir;
    std::vector<std::string> paths = TenNumberedFiles(dir);
    // Reversed, the list starts with file 10, which gets 002, and ends with file 1, which gets
    // 011. That is 12 - i.
    if (backwards) std::reverse(paths.begin(), paths.end());
    const auto lines = RenameSeries(paths, {"NewName", "002"});
    for (const auto& line : lines) EXPECT_TRUE(line.Renamed()) << line.oldPath;
    std::map<std::string, std::string> expected;
    for (int i = 1; i <= 10; ++i) {
      const int number = backwards ? 12 - i : i + 1;
      expected["NewName_" + SeriesNumberText(number, 3) + ".jpg"] = "file " + std::to_string(i);
    }
    EXPECT_EQ(Contents(dir), expected) << (backwards ? "backwards" : "forwards");
  }
}

// Fails the no-replace rename with `error` on its `failing`-th call (1-based).
class TFailNthRename {
 public:
  TFailNthRename(int failing, int error) {
    plan_.renameError = [this, failing, error] { return ++calls_ == failing ? error : 0; };
    // The plan stays installed only while this object lives, so the tests scope it around the
    // RenameSeries call alone.
    fileops::SetFaultPlanForTests(&plan_);
  }
  ~TFailNthRename() { fileops::SetFaultPlanForTests(nullptr); }

 private:
  fileops::TFaultPlan plan_;
  int calls_ = 0;
};

TEST(RenameSeries, AFailureAtAnyRenameOfAnOverlappingSeriesLosesNoFile) {
  // The first ten renames move the files to temporary names, the next ten to their new names.
  for (const int failing : {1, 5, 10, 11, 15, 20}) {
    TTempDir dir;
    const std::vector<std::string> paths = TenNumberedFiles(dir);
    const std::map<std::string, std::string> before = Contents(dir);
    std::vector<TRenameLine> lines;
    {
      TFailNthRename fault(failing, EIO);
      lines = RenameSeries(paths, {"NewName", "002"});
    }
    // Each file is where its line says, under its old or its new name, with its bytes.
    std::map<std::string, std::string> expected;
    int renamed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const TRenameLine& line = lines[i];
      EXPECT_TRUE(line.where == line.oldPath || line.where == line.newPath) << failing << ": " << line.where;
      // Lines follow the list order, so line i belongs to the file first named with number i + 1.
      // Its bytes must be found under the name the line reports.
      expected[std::filesystem::path(line.where).filename().string()] =
          before.at("NewName_" + SeriesNumberText(i + 1, 3) + ".jpg");
      EXPECT_EQ(RenameLineText(line), line.Renamed() ? line.newPath : "ERROR * " + line.where);
      renamed += line.Renamed();
    }
    EXPECT_EQ(Contents(dir), expected) << "failing rename " << failing;
    // Whichever rename fails, no line of an overlapping series may count as renamed.
    EXPECT_EQ(renamed, 0) << "failing rename " << failing;
  }
}

TEST(RenameSeries, AFailureInASimpleSeriesLeavesThatFileUnderItsOldName) {
  TTempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    paths.push_back(dir.file("p" + std::to_string(i) + ".png"));
    WriteText(paths.back(), std::to_string(i));
  }
  std::vector<TRenameLine> lines;
  {
    // The fifth rename call is the one for p4, since the names here do not overlap.
    TFailNthRename fault(5, EACCES);
    lines = RenameSeries(paths, {"S", "1"});
  }
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].Renamed(), i != 4) << i;
  EXPECT_EQ(RenameLineText(lines[4]), "ERROR * " + paths[4]);
  EXPECT_EQ(ReadText(paths[4]), "4");
  // The counter moves past the failed file, so p5 gets number 6, with width 1 from the first
  // number "1".
  EXPECT_EQ(ReadText(dir.file("S_6.png")), "5");
}

}  // namespace
}  // namespace lumora::convert
