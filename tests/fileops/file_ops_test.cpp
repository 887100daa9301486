// The file-operation core against real folders, with faults the file system cannot be
// made to give on cue injected through the fault plan. Every failing row must end with
// the source as it was and no partial or temporary file at the target.
#include "fileops/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fileops/fault_seam.h"
#include "fileops_fixture.h"

namespace lumora::fileops {
namespace {

using test::Exists;
using test::ReadText;
using test::TTempFolder;
using test::WriteText;

// Five thousand bytes, so a write fault after 2500 of them stops a copy half-way through. Any
// leftover would then differ both from the source and from an empty file.
const std::string kSourceBytes(5000, 'S');

// Lets a row build its plan inside the braced table: it starts from a default TFaultPlan and the
// lambda sets only the fields that row needs.
TFaultPlan Plan(const std::function<void(TFaultPlan&)>& set) {
  TFaultPlan plan;
  set(plan);
  return plan;
}

// Installs the plan for the lifetime of the object and clears it in the destructor, so a failed
// expectation cannot leave faults active for the next row or test. Only a pointer is handed over,
// so the plan must outlive this object.
class TFaultScope {
 public:
  explicit TFaultScope(const TFaultPlan& plan) { SetFaultPlanForTests(&plan); }
  ~TFaultScope() { SetFaultPlanForTests(nullptr); }
};

// Counts entries whose names end in ".part", the suffix that temporary copies carry in the
// transfer tests. Zero means no half-written file was left in the folder.
int CountTemporaries(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().ends_with(".part")) ++count;
  return count;
}

struct TFaultRow {
  const char* name;
  // When set, the loop creates the target folder under /dev/shm, so the operation has to cross
  // file systems instead of renaming.
  bool targetOnOtherVolume;
  TFaultPlan plan;
  // Prepares the folders: returns the source and the target paths.
  std::function<std::pair<std::string, std::string>(const std::string& from, const std::string& to)> setup;
  std::function<TFileOpResult(const std::string&, const std::string&)> act;
  TFileOpError expected;
};

// The three operations are adapted to one signature so that each row can name any of them.
auto Move = [](const std::string& s, const std::string& t) { return MoveFile(s, t); };
auto Copy = [](const std::string& s, const std::string& t) { return CopyFile(s, t); };
// Renaming stays in the source's folder and uses only the target's file name, so rows using it
// must build the target in that same folder.
auto Rename = [](const std::string& s, const std::string& t) {
  return RenameInFolder(FolderOf(s), std::string(FileNameOf(s)), std::string(FileNameOf(t)));
};

// A source with known bytes and a target name that does not exist yet.
std::pair<std::string, std::string> PlainSource(const std::string& from, const std::string& to) {
  WriteText(from + "/photo.jpg", kSourceBytes);
  return {from + "/photo.jpg", to + "/photo.jpg"};
}
// The target already holds other bytes, so a replacement would show up as changed content.
std::pair<std::string, std::string> TargetTaken(const std::string& from, const std::string& to) {
  WriteText(to + "/taken.jpg", "other");
  WriteText(from + "/photo.jpg", kSourceBytes);
  return {from + "/photo.jpg", to + "/taken.jpg"};
}

// Each row gets fresh folders, snapshots the source and target, and runs one operation with its
// faults installed. It then compares the error code, and the source, target and temporary-file
// state, against the snapshot.
TEST(FileOpsFaults, EveryFailureLeavesTheSourceAndNoPartialTarget) {
  const std::vector<TFaultRow> rows = {
      {"move onto an existing file", false, {}, TargetTaken, Move, TFileOpError::TargetExists},
      {"copy onto an existing file", false, {}, TargetTaken, Copy, TFileOpError::TargetExists},
      {"rename onto an existing name", false, {},
       [](const std::string& from, const std::string&) {
         // Both files live in one folder because Rename never leaves the source's folder.
         WriteText(from + "/taken.jpg", "other");
         WriteText(from + "/photo.jpg", kSourceBytes);
         return std::pair{from + "/photo.jpg", from + "/taken.jpg"};
       },
       Rename, TFileOpError::TargetExists},
      {"move between volumes onto an existing file", true, {}, TargetTaken, Move, TFileOpError::TargetExists},
      {"copy interrupted half-way", false, Plan([](TFaultPlan& p) { p.failWriteAfterBytes = 2500; }), PlainSource, Copy, TFileOpError::WriteFailed},
      {"move between volumes interrupted half-way", true, Plan([](TFaultPlan& p) { p.failWriteAfterBytes = 2500; }), PlainSource, Move,
       TFileOpError::WriteFailed},
      {"move between volumes, source cannot be removed after the copy", true, Plan([](TFaultPlan& p) { p.failRemoveSource = true; }), PlainSource,
       Move, TFileOpError::CannotRemoveSource},
      {"rival file appears before the copy takes its name", false,
       Plan([](TFaultPlan& p) { p.beforePlaceCopy = [] {}; }), PlainSource, Copy, TFileOpError::TargetExists},
      {"same file by a hard link", false, {},
       [](const std::string& from, const std::string& to) {
         WriteText(from + "/photo.jpg", kSourceBytes);
         // The hard link gives the same file a second name, so the copy must be refused as
         // SameFile rather than TargetExists. Because the target existed, the loop also checks
         // that its bytes are unchanged.
         std::filesystem::create_hard_link(from + "/photo.jpg", to + "/alias.jpg");
         return std::pair{from + "/photo.jpg", to + "/alias.jpg"};
       },
       Copy, TFileOpError::SameFile},
      {"same file through a symbolic link", false, {},
       [](const std::string& from, const std::string& to) {
         WriteText(from + "/photo.jpg", kSourceBytes);
         std::filesystem::create_symlink(from + "/photo.jpg", to + "/link.jpg");
         // The source is the link and the target is the file it points to, so the same-file check
         // must follow the link instead of comparing path strings.
         return std::pair{to + "/link.jpg", from + "/photo.jpg"};
       },
       Copy, TFileOpError::SameFile},
      {"symbolic link moved between volumes", true, {},
       [](const std::string& from, const std::string& to) {
         WriteText(from + "/photo.jpg", kSourceBytes);
         // The link sits next to its file, so moving it across volumes would mean copying
         // something that is not a regular file.
         std::filesystem::create_symlink(from + "/photo.jpg", from + "/link.jpg");
         return std::pair{from + "/link.jpg", to + "/link.jpg"};
       },
       Move, TFileOpError::NotRegularFile},
      {"folder copied", false, {},
       [](const std::string& from, const std::string& to) {
         std::filesystem::create_directory(from + "/album");
         // ReadText returns "<folder>" for a folder, so sourceBefore is not empty and the loop
         // still confirms that the folder stays.
         return std::pair{from + "/album", to + "/album"};
       },
       Copy, TFileOpError::NotRegularFile},
      {"missing source", false, {},
       [](const std::string& from, const std::string& to) {
         // Nothing is created, so sourceBefore is empty and the source comparison below is
         // skipped.
         return std::pair{from + "/gone.jpg", to + "/gone.jpg"};
       },
       Move, TFileOpError::SourceMissing},
  };
  for (const TFaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    TTempFolder from;
    // Fresh folders for every row, so files made by one row cannot turn into a taken name in
    // another.
    TTempFolder to(row.targetOnOtherVolume ? "/dev/shm" : std::filesystem::temp_directory_path().string());
    ASSERT_TRUE(from.ok() && to.ok());
    // If /dev/shm shares a device with the temporary folder, a cross-volume row would only
    // exercise a rename.
    if (row.targetOnOtherVolume && test::DeviceOf(from.path()) == test::DeviceOf(to.path()))
      GTEST_SKIP() << "/dev/shm is on the same file system as the temporary folder here";
    auto [source, target] = row.setup(from.path(), to.path());
    // The snapshot is taken after setup and before the operation; the checks below measure against
    // it.
    const bool targetExisted = Exists(target);
    const std::string targetBefore = targetExisted ? ReadText(target) : "";
    const std::string sourceBefore = Exists(source) ? ReadText(source) : "";
    // The row is const, so the plan is copied to allow its hook to be replaced.
    TFaultPlan plan = row.plan;
    // The row's empty hook only marks that a rival is wanted. It is swapped for one that writes
    // "rival" to this row's target, a path known only after setup, just before the copy takes the
    // name.
    if (plan.beforePlaceCopy) plan.beforePlaceCopy = [t = target] { WriteText(t, "rival"); };
    TFileOpResult result;
    {
      const TFaultScope faults(plan);
      result = row.act(source, target);
    }
    EXPECT_EQ(result.error, row.expected);
    // The missing-source row has neither bytes nor a file, so there is nothing to compare.
    if (!sourceBefore.empty() || Exists(source)) {
      EXPECT_EQ(ReadText(source), sourceBefore);
    }
    // The rival must survive: the copy may neither replace nor remove it.
    if (row.plan.beforePlaceCopy) {
      EXPECT_EQ(ReadText(target), "rival");
    } else if (targetExisted) {
      EXPECT_EQ(ReadText(target), targetBefore);
    } else {
      EXPECT_FALSE(Exists(target)) << target;
    }
    // Any temporary copy would sit in the target's folder, so that is the folder searched.
    EXPECT_EQ(CountTemporaries(FolderOf(target)), 0);
  }
}

// The target folder is 0555, so no entry can be added to it. The source folder is 0777 and the
// file 0666, so only the target folder stands in the way. Both steps run as an unprivileged user
// because modes do not stop root, and each error crosses the process exit status as an int.
TEST(FileOpsFaults, ReadOnlyTargetFolderRefusesMoveAndCopy) {
  TTempFolder from, to;
  ::chmod(from.path().c_str(), 0777);
  ::chmod(to.path().c_str(), 0555);
  WriteText(from / "photo.jpg", kSourceBytes);
  ::chmod((from / "photo.jpg").c_str(), 0666);
  const int moved = test::RunUnprivileged([&] { return int(MoveFile(from / "photo.jpg", to / "photo.jpg").error); });
  const int copied = test::RunUnprivileged([&] { return int(CopyFile(from / "photo.jpg", to / "photo.jpg").error); });
  // The two folders share a volume, so the move is a rename and is refused as Failed, while the
  // copy is refused when creating its file.
  EXPECT_EQ(moved, int(TFileOpError::Failed));
  EXPECT_EQ(copied, int(TFileOpError::CannotCreate));
  EXPECT_EQ(ReadText(from / "photo.jpg"), kSourceBytes);
  EXPECT_FALSE(Exists(to / "photo.jpg"));
}

TEST(FileOpsMove, BetweenVolumesKeepsBytesTimeAndModeAndRemovesTheSource) {
  TTempFolder from, to("/dev/shm");
  if (test::DeviceOf(from.path()) == test::DeviceOf(to.path())) GTEST_SKIP() << "no second volume here";
  WriteText(from / "photo.jpg", kSourceBytes);
  ::chmod((from / "photo.jpg").c_str(), 0640);
  // The array holds the access time first, then the modification time. The move must carry
  // modification time 1234567890 and mode 0640 across the volume boundary.
  const struct timespec times[2] = {{1000000000, 0}, {1234567890, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (from / "photo.jpg").c_str(), times, 0), 0);
  ASSERT_TRUE(MoveFile(from / "photo.jpg", to / "photo.jpg"));
  EXPECT_FALSE(Exists(from / "photo.jpg"));
  EXPECT_EQ(ReadText(to / "photo.jpg"), kSourceBytes);
  struct stat info {};
  ASSERT_EQ(::stat((to / "photo.jpg").c_str(), &info), 0);
  // Masking with 0777 keeps only the permission bits.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(info.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(CountTemporaries(to.path()), 0);
}

TEST(FileOpsMove, ReadOnlySourceIsNotMovedBetweenVolumesButIsRenamedOnOne) {
  TTempFolder from, same, other("/dev/shm");
  // Every folder is writable by anyone, so the unprivileged step may add and remove entries; only
  // the two files are 0444.
  for (const auto* folder : {&from, &same, &other}) ::chmod(folder->path().c_str(), 0777);
  WriteText(from / "a.jpg", "a");
  WriteText(from / "b.jpg", "b");
  ::chmod((from / "a.jpg").c_str(), 0444);
  ::chmod((from / "b.jpg").c_str(), 0444);
  const int across = test::RunUnprivileged([&] { return int(MoveFile(from / "a.jpg", other / "a.jpg").error); });
  const int within = test::RunUnprivileged([&] { return int(MoveFile(from / "b.jpg", same / "b.jpg").error); });
  // Checked only where /dev/shm is another device. Within one volume the read-only file is still
  // renamed, because a rename needs write access to the folders, not to the file.
  if (test::DeviceOf(from.path()) != test::DeviceOf(other.path())) {
    EXPECT_EQ(across, int(TFileOpError::SourceReadOnly));
    EXPECT_TRUE(Exists(from / "a.jpg"));
  }
  EXPECT_EQ(within, int(TFileOpError::None));
  EXPECT_EQ(ReadText(same / "b.jpg"), "b");
}

TEST(FileOpsMove, FallbacksWhereTheFileSystemRefusesNoReplaceStillNeverReplace) {
  // The first plan refuses the no-replace rename; the second refuses hard links as well, so each
  // of the two fallback paths is exercised.
  const TFaultPlan plans[] = {Plan([](TFaultPlan& p) { p.refuseNoReplaceRename = true; }),
                              Plan([](TFaultPlan& p) { p.refuseNoReplaceRename = p.refuseHardLinks = true; })};
  for (const TFaultPlan& plan : plans) {
    SCOPED_TRACE(plan.refuseHardLinks ? "no hard links either" : "hard links");
    TTempFolder folder;
    WriteText(folder / "a.jpg", "a");
    WriteText(folder / "b.jpg", "b");
    const TFaultScope faults(plan);
    // The existing b.jpg must not be replaced under either plan.
    EXPECT_EQ(MoveFile(folder / "a.jpg", folder / "b.jpg").error, TFileOpError::TargetExists);
    EXPECT_EQ(ReadText(folder / "b.jpg"), "b");
    EXPECT_TRUE(MoveFile(folder / "a.jpg", folder / "c.jpg"));
    EXPECT_FALSE(Exists(folder / "a.jpg"));
    EXPECT_EQ(ReadText(folder / "c.jpg"), "a");
    std::filesystem::create_directory(folder / "sub");
    // RenameNoReplace returns 0 on success, and it also moves a folder under the same refusals.
    EXPECT_EQ(RenameNoReplace(folder / "sub", folder / "sub2"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub2"));
  }
}

TEST(FileOpsCopy, CopyHasTheBytesAndFreshMetadataAndKeepsTheSource) {
  TTempFolder folder;
  WriteText(folder / "a.jpg", kSourceBytes);
  // Both times are set far in the past; the copy must get a fresh modification time, not the
  // source's.
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, (folder / "a.jpg").c_str(), times, 0);
  ASSERT_TRUE(CopyFile(folder / "a.jpg", folder / "b.jpg"));
  EXPECT_EQ(ReadText(folder / "a.jpg"), kSourceBytes);
  EXPECT_EQ(ReadText(folder / "b.jpg"), kSourceBytes);
  struct stat info {};
  ::stat((folder / "b.jpg").c_str(), &info);
  EXPECT_GT(info.st_mtim.tv_sec, 1000000000);
  // A zero-byte source still yields a successful copy and an empty file.
  WriteText(folder / "empty.jpg", "");
  EXPECT_TRUE(CopyFile(folder / "empty.jpg", folder / "empty2.jpg"));
  EXPECT_EQ(ReadText(folder / "empty2.jpg"), "");
}

TEST(FileOpsNames, RenameRefusesNamesThatLeaveTheFolder) {
  TTempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  WriteText(folder / "a.jpg", "a");
  // Empty and dot names, steps to the parent, paths into a sub-folder and absolute paths are all
  // refused as InvalidName, and a.jpg stays in place.
  for (const char* bad : {"", ".", "..", "../x.jpg", "sub/x.jpg", "/tmp/x.jpg"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RenameInFolder(folder.path(), "a.jpg", bad).error, TFileOpError::InvalidName);
  }
  // An empty folder is refused as well.
  EXPECT_EQ(RenameInFolder("", "a.jpg", "b.jpg").error, TFileOpError::InvalidName);
  EXPECT_TRUE(Exists(folder / "a.jpg"));
  EXPECT_TRUE(RenameInFolder(folder.path(), "a.jpg", "A.JPG"));  // letter case alone is a rename here
  EXPECT_TRUE(Exists(folder / "A.JPG"));
  // ".." is an invalid folder name, and creating a folder that already exists reports
  // TargetExists.
  EXPECT_EQ(CreateFolder(folder / "..").error, TFileOpError::InvalidName);
  EXPECT_TRUE(CreateFolder(folder / "new"));
  EXPECT_EQ(CreateFolder(folder / "new").error, TFileOpError::TargetExists);
  WriteText(folder / "new/x", "x");
  // Removing a folder that still has content reports failure and keeps the content, so the removal
  // does not recurse.
  EXPECT_FALSE(RemoveFolder(folder / "new"));
  EXPECT_TRUE(Exists(folder / "new/x"));
}

TEST(FileOpsDelete, PermanentDeleteReportsFailure) {
  TTempFolder folder;
  WriteText(folder / "a.jpg", "a");
  EXPECT_TRUE(DeletePermanently(folder / "a.jpg"));
  EXPECT_FALSE(Exists(folder / "a.jpg"));
  // Deleting an already deleted path reports SourceMissing, not success.
  EXPECT_EQ(DeletePermanently(folder / "a.jpg").error, TFileOpError::SourceMissing);
  ::chmod(folder.path().c_str(), 0777);
  WriteText(folder / "sub", "");
  std::filesystem::create_directory(folder / "locked");
  WriteText(folder / "locked/b.jpg", "b");
  ::chmod((folder / "locked").c_str(), 0555);
  // The locked folder is 0555, so an unprivileged user cannot remove its entry: the result is
  // Failed and the file stays.
  const int refused = test::RunUnprivileged([&] { return int(DeletePermanently(folder / "locked/b.jpg").error); });
  EXPECT_EQ(refused, int(TFileOpError::Failed));
  EXPECT_TRUE(Exists(folder / "locked/b.jpg"));
}

}  // namespace
}  // namespace lumora::fileops
