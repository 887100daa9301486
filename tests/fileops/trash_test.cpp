// The freedesktop Trash in an isolated XDG_DATA_HOME: the file and its .trashinfo land in
// files/ and info/, names are made unique, other volumes use their own trash, and a trash
// that cannot be used is reported with the file left in place.
#include "fileops/trash.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>

#include "fileops_fixture.h"

namespace lumora::fileops {
namespace {

using test::Exists;
using test::ReadText;
using test::TTempFolder;
using test::WriteText;

// Sets one environment variable for the object's lifetime and restores its earlier state on
// destruction. name must outlive the object, as the string literals used here do.
class TEnvironment {
 public:
  TEnvironment(const char* name, const std::string& value) : name_(name) {
    // The comma expression stores the old value and records that one existed. A variable that was
    // set to empty text is therefore restored as set, not removed.
    if (const char* old = ::getenv(name)) old_ = old, had_ = true;
    // An empty value removes the variable instead of setting it to empty text. This is how the
    // no-home test takes HOME away.
    if (value.empty()) ::unsetenv(name); else ::setenv(name, value.c_str(), 1);
  }
  ~TEnvironment() {
    if (had_) ::setenv(name_, old_.c_str(), 1); else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Members are built in declaration order, so root_ exists before data_ points XDG_DATA_HOME into
// it. They are destroyed in reverse, so the variable is restored before the folder goes. The home
// trash is therefore root_/data/Trash.
class TrashTest : public ::testing::Test {
 protected:
  TTempFolder root_;
  TEnvironment data_{"XDG_DATA_HOME", root_ / "data"};
  std::string trash_ = root_ / "data/Trash";
};

TEST_F(TrashTest, FileAndInfoLandInTheHomeTrashWithEncodedPathAndDate) {
  std::filesystem::create_directory(root_ / "photos");
  const std::string path = root_ / "photos/a b%c.jpg";
  WriteText(path, "picture");
  const TTrashResult result = MoveToTrash(path);
  ASSERT_TRUE(result) << int(result.error) << " " << result.errorNumber;
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(result.trashFolder, trash_);
  EXPECT_EQ(ReadText(trash_ + "/files/a b%c.jpg"), "picture");
  const std::string info = ReadText(trash_ + "/info/a b%c.jpg.trashinfo");
  // The recorded Path starts from the resolved temporary folder, so the expected text is built
  // from its canonical form.
  const std::string real = std::filesystem::canonical(root_.path()).string();
  // In the file name, the space becomes %20 and the percent sign becomes %25.
  EXPECT_NE(info.find("[Trash Info]\nPath=" + PercentEncodePath(real) + "/photos/a%20b%25c.jpg\n"), std::string::npos)
      << info;
  // The date has the form year-month-dayThour:minute:second, with no zone suffix.
  EXPECT_TRUE(std::regex_search(info, std::regex("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")));
}

TEST_F(TrashTest, SecondFileOfTheSameNameGetsItsOwnName) {
  for (const char* bytes : {"first", "second"}) {
    WriteText(root_ / "photo.jpg", bytes);
    ASSERT_TRUE(MoveToTrash(root_ / "photo.jpg"));
  }
  EXPECT_EQ(ReadText(trash_ + "/files/photo.jpg"), "first");
  // The second copy gets .2 inserted before the extension, and its info file follows that new
  // name.
  EXPECT_EQ(ReadText(trash_ + "/files/photo.2.jpg"), "second");
  EXPECT_TRUE(Exists(trash_ + "/info/photo.2.jpg.trashinfo"));
}

// XDG_DATA_HOME is relative and HOME is unset. The working folder is moved into root_, so any
// trash wrongly made from a relative path would show up there as relative/ or Trash/.
TEST_F(TrashTest, NoHomeIsReportedAndNothingIsMadeInTheWorkingFolder) {
  const TEnvironment relativeData("XDG_DATA_HOME", "relative/data");
  const TEnvironment noHome("HOME", "");
  WriteText(root_ / "photo.jpg", "x");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root_.path());
  const TTrashResult result = MoveToTrash(root_ / "photo.jpg");
  std::filesystem::current_path(before);
  EXPECT_EQ(result.error, TTrashError::NoHomeTrash);
  EXPECT_EQ(TrashFailureReason(result), "no home trash folder");
  EXPECT_TRUE(Exists(root_ / "photo.jpg"));
  EXPECT_FALSE(Exists(root_ / "relative"));
  EXPECT_FALSE(Exists(root_ / "Trash"));
}

TEST_F(TrashTest, PlantedLinkInsteadOfTheTrashFolderIsRefused) {
  std::filesystem::create_directories(trash_);
  std::filesystem::create_directory(root_ / "elsewhere");
  // files/ is a link to another folder. The move is refused, and elsewhere/ staying empty shows
  // nothing was written through the link.
  std::filesystem::create_directory_symlink(root_ / "elsewhere", trash_ + "/files");
  WriteText(root_ / "photo.jpg", "x");
  const TTrashResult result = MoveToTrash(root_ / "photo.jpg");
  EXPECT_EQ(result.error, TTrashError::NoTrashOnVolume);
  EXPECT_EQ(TrashFailureReason(result), "no trash folder on the file's volume");
  EXPECT_TRUE(Exists(root_ / "photo.jpg"));
  EXPECT_TRUE(std::filesystem::is_empty(root_ / "elsewhere"));
}

TEST_F(TrashTest, FileOnAnotherVolumeGoesToThatVolumesTrashWithARelativePath) {
  TTempFolder shm("/dev/shm");
  // /dev/shm serves as a second volume. When it shares a device with the temporary folder, the
  // test is skipped.
  if (test::DeviceOf(shm.path()) == test::DeviceOf(root_.path())) GTEST_SKIP() << "no second volume here";
  // The per-user volume trash is .Trash-<uid> at the top of that volume.
  const std::string volumeTrash = "/dev/shm/.Trash-" + std::to_string(::getuid());
  const bool trashExisted = Exists(volumeTrash);
  WriteText(shm / "photo.jpg", "x");
  const TTrashResult result = MoveToTrash(shm / "photo.jpg");
  ASSERT_TRUE(result) << int(result.error);
  EXPECT_EQ(result.trashFolder, volumeTrash);
  const std::string info = ReadText(volumeTrash + "/info/" + result.trashedName + ".trashinfo");
  // In a volume trash the Path is relative to the volume top: for a temporary folder /dev/shm/T it
  // is T/photo.jpg.
  const std::string relative = shm.path().substr(std::string("/dev/shm/").size()) + "/photo.jpg";
  EXPECT_NE(info.find("\nPath=" + PercentEncodePath(relative) + "\n"), std::string::npos) << info;
  EXPECT_FALSE(Exists(root_ / "data/Trash/files/photo.jpg"));  // never copied to the home trash
  // Only the two entries this test made are removed, and the whole trash folder only if the test
  // created it.
  std::filesystem::remove(volumeTrash + "/files/" + result.trashedName);
  std::filesystem::remove(volumeTrash + "/info/" + result.trashedName + ".trashinfo");
  if (!trashExisted) std::filesystem::remove_all(volumeTrash);
}

TEST_F(TrashTest, UnusableHomeTrashIsReportedNotReplacedByAVolumeTrash) {
  std::filesystem::create_directories(root_ / "data");
  // A regular file stands where the home trash folder belongs. The reason is the system's error
  // text for it.
  WriteText(trash_, "a file where the trash folder belongs");
  WriteText(root_ / "photo.jpg", "x");
  const TTrashResult result = MoveToTrash(root_ / "photo.jpg");
  EXPECT_EQ(result.error, TTrashError::NoHomeTrash);
  EXPECT_EQ(TrashFailureReason(result), "Not a directory");
  EXPECT_TRUE(Exists(root_ / "photo.jpg"));
  // Nothing reached the root volume's trash, so a broken home trash does not fall back to another
  // trash.
  EXPECT_FALSE(Exists("/.Trash-" + std::to_string(::getuid()) + "/files/photo.jpg"));
}

TEST_F(TrashTest, MissingFileIsReported) {
  const TTrashResult result = MoveToTrash(root_ / "gone.jpg");
  EXPECT_EQ(result.error, TTrashError::SourceMissing);
  EXPECT_EQ(TrashFailureReason(result), "No such file or directory");
  // A default-constructed result has an empty reason.
  EXPECT_EQ(TrashFailureReason(TTrashResult{}), "");
}

}  // namespace
}  // namespace lumora::fileops
