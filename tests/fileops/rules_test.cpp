// The pure rules: the neighbour selected after a removal, the auto-rename names, masks,
// name validation and path joining, and the attribute mapping.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fileops/file_attributes.h"
#include "fileops/file_ops.h"
#include "fileops/name_mask.h"
#include "fileops/selection_rules.h"
#include "fileops_fixture.h"

namespace lumora::fileops {
namespace {

// Each expected value is an index into the original list. The table wants the unselected entry
// just before the first selected one, or, when there is none before it, the first unselected entry
// after; -1 means nothing or everything is selected.
TEST(NeighbourRule, TableOfSelections) {
  struct Row {
    std::vector<bool> selected;
    int expected;
  };
  const Row rows[] = {
      {{false, false, true, true, false, false}, 1},  // 3 and 4 of 6: the second
      {{true, true, false, false}, 2},                // the first two: the former third
      {{true, true, true}, -1},                       // all: nothing
      {{true, false, true}, 1},                       // 1 and 3: the second
      {{false, false}, -1},                           // nothing selected
      {{}, -1},
      {{false, true}, 0},
  };
  for (const Row& row : rows) {
    const std::vector<bool>& s = row.selected;
    // A std::vector<bool> packs bits and cannot give a span of bool, so the flags are copied into
    // a plain array; a row may hold at most eight entries.
    bool flags[8] = {};
    for (std::size_t i = 0; i < s.size(); ++i) flags[i] = s[i];
    EXPECT_EQ(NeighbourAfterRemoval(std::span<const bool>(flags, s.size())), row.expected);
  }
}

// Round n puts n ones before the last extension, so round 2 of photo.jpg is photo11.jpg, not
// photo2.jpg, and round 0 leaves the name as it is. For ".profile" the whole name counts as the
// extension, so the ones go in front.
TEST(AutoRename, TableOfNames) {
  struct Row {
    const char* name;
    int round;
    const char* expected;
  };
  const Row rows[] = {
      {"photo.jpg", 0, "photo.jpg"},
      {"photo.jpg", 1, "photo1.jpg"},
      {"photo.jpg", 2, "photo11.jpg"},
      {"holiday.2024.jpg", 1, "holiday.20241.jpg"},  // the number goes before the last extension only
      {"a.b.jpg", 2, "a.b11.jpg"},
      {"archive.tar.gz", 1, "archive.tar1.gz"},
      {"README", 1, "README1"},
      {".profile", 1, "1.profile"},
  };
  for (const Row& row : rows) EXPECT_EQ(AutoRenameCandidate(row.name, row.round), row.expected) << row.name;
}

// A rename asks first when the extension changes, appears or disappears, or when a space is added
// at either end. Changing only the letter case of the extension, or anything before it, does not
// ask.
TEST(RenameRules, NewExtensionOrOuterSpaceAsksFirst) {
  struct Row {
    const char* from;
    const char* to;
    bool asks;
  };
  const Row rows[] = {
      {"photo.jpg", "holiday.jpg", false},
      {"photo.jpg", "photo.JPG", false},  // the same type in other letters
      {"photo.jpg", "photo.png", true},
      {"photo.jpg", "photo", true},
      {"README", "README.txt", true},
      {"photo.jpg", "photo.jpg ", true},  // a trailing space hides the picture from its list
      {"photo.jpg", " photo.jpg", true},
      {"photo.jpg", "my photo.jpg", false},
      {"a.b.jpg", "a.c.jpg", false},
  };
  for (const Row& row : rows) EXPECT_EQ(RenameChangesType(row.from, row.to), row.asks) << row.from << " -> " << row.to;
}

// The system's text appears only for errors raised by a refused system call: the InvalidName and
// Stopped rows carry errno values yet expect empty text. The three strings are the standard
// strerror wording.
TEST(FailureReasons, TheSystemsWordsOnlyWhereTheSystemRefused) {
  struct Row {
    TFileOpResult result;
    const char* reason;
  };
  const Row rows[] = {
      {{TFileOpError::Failed, EACCES}, "Permission denied"},
      {{TFileOpError::WriteFailed, ENOSPC}, "No space left on device"},
      {{TFileOpError::CannotCreate, EROFS}, "Read-only file system"},
      {{TFileOpError::InvalidName, EINVAL}, ""},  // refused before the system was asked
      {{TFileOpError::Stopped, ECANCELED}, ""},   // the user's own Stop
      {{TFileOpError::None, 0}, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(FailureReason(row.result), row.reason);
}

// Auto-rename steps through rounds until a name is free. photo.jpg and photo1.jpg are taken, so
// the copy lands on photo11.jpg and both older files stay untouched.
TEST(AutoRename, TransferSkipsTakenNamesWithoutReplacing) {
  test::TTempFolder from, to;
  test::WriteText(from / "photo.jpg", "new");
  test::WriteText(to / "photo.jpg", "old");
  test::WriteText(to / "photo1.jpg", "old1");
  const TTransferResult copied = TransferInto(from / "photo.jpg", to.path(), TTransfer::Copy, true);
  ASSERT_TRUE(copied.result);
  EXPECT_EQ(copied.target, to / "photo11.jpg");
  EXPECT_EQ(test::ReadText(to / "photo11.jpg"), "new");
  EXPECT_EQ(test::ReadText(to / "photo.jpg"), "old");
  // Without auto-rename a taken name is refused and the source stays.
  const TTransferResult refused = TransferInto(from / "photo.jpg", to.path(), TTransfer::Move, false);
  EXPECT_EQ(refused.result.error, TFileOpError::TargetExists);
  EXPECT_TRUE(test::Exists(from / "photo.jpg"));
  // photo11.jpg is now taken too, so the move goes to photo111.jpg and the source is gone.
  const TTransferResult moved = TransferInto(from / "photo.jpg", to.path(), TTransfer::Move, true);
  ASSERT_TRUE(moved.result);
  EXPECT_EQ(moved.target, to / "photo111.jpg");
  EXPECT_FALSE(test::Exists(from / "photo.jpg"));
  // An empty target folder is refused as InvalidName.
  EXPECT_EQ(TransferInto(from / "x.jpg", "", TTransfer::Copy, true).result.error, TFileOpError::InvalidName);
  // Into its own folder: the next free name, never the file itself.
  const TTransferResult own = TransferInto(to / "photo.jpg", to.path(), TTransfer::Copy, true);
  ASSERT_TRUE(own.result);
  // photo.jpg and the three earlier numbered names are taken, so the copy of a file into its own
  // folder gets photo1111.jpg.
  EXPECT_EQ(own.target, to / "photo1111.jpg");
  EXPECT_EQ(test::ReadText(to / "photo.jpg"), "old");
  // Moving a file into its own folder without auto-rename is reported as SameFile, not as a taken
  // name.
  EXPECT_EQ(TransferInto(to / "photo.jpg", to.path(), TTransfer::Move, false).result.error, TFileOpError::SameFile);
}

// Matching ignores case. "*.*" matches a name with no dot, an empty name matches "*" but not "?",
// an empty mask matches nothing, and a star inside the name is an ordinary character. The
// "*a*a*a*b" rows need backtracking over several stars.
TEST(NameMask, TableOfMatches) {
  struct Row {
    const char* name;
    const char* mask;
    bool expected;
  };
  const Row rows[] = {
      {"x.jpg", "*.jpg", true},    {"X.JPG", "*.jpg", true},    {"x.jpeg", "*.jpg", false},
      {"README", "*.*", true},     {"README", "*", true},       {"a.b.c", "*.c", true},
      {"abc", "a?c", true},        {"ac", "a?c", false},        {"aaaaaaaaab", "*a*a*a*b", true},
      {"aaaaaaaaaa", "*a*a*a*b", false}, {"", "*", true},       {"", "?", false},
      {"x.jpg", "", false},        {"*b.jpg", "*.jpg", true},   {"*x*ab", "*ab", true},        {"\xc3\x89t\xc3\xa9.jpg", "\xc3\x89*.JPG", true},
  };
  for (const Row& row : rows) EXPECT_EQ(MatchNameMask(row.name, row.mask), row.expected) << row.name << " " << row.mask;
  // The list is split on ';', spaces around parts are dropped and empty parts ignored; a name
  // matches if any part matches.
  const TNameMasks masks(" *.jpg ; ;*.PNG;");
  EXPECT_TRUE(masks.Matches("a.png"));
  EXPECT_TRUE(masks.Matches("a.JPG"));
  EXPECT_FALSE(masks.Matches("a.gif"));
  EXPECT_TRUE(TNameMasks("").Empty());
}

TEST(Paths, JoinAndSplit) {
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(FileNameOf("/a/b.jpg"), "b.jpg");
  EXPECT_EQ(FolderOf("/a/b.jpg"), "/a");
  EXPECT_EQ(FolderOf("/b.jpg"), "/");
  // A bare name has an empty folder, while a file at the root has "/".
  EXPECT_EQ(FolderOf("b.jpg"), "");
}

TEST(Attributes, MappingAndReadOnlyChange) {
  test::TTempFolder folder;
  test::WriteText(folder / ".hidden.jpg", "h");
  test::WriteText(folder / "plain.jpg", "p");
  ::mkfifo((folder / "pipe").c_str(), 0644);
  // A leading dot maps to the hidden bit alone, a FIFO carries the system bit, and a missing path
  // reports exists as false.
  EXPECT_EQ(ReadAttributes(folder / ".hidden.jpg").bits, kAttrHidden);
  EXPECT_EQ(ReadAttributes(folder / "plain.jpg").bits, 0);
  EXPECT_EQ(ReadAttributes(folder / "pipe").bits & kAttrSystem, kAttrSystem);
  EXPECT_FALSE(ReadAttributes(folder / "none").exists);

  ::chmod(folder.path().c_str(), 0777);
  ::chmod((folder / "plain.jpg").c_str(), 0666);
  // SetReadOnly returns 0 on success. From 0666 it clears every write bit, giving 0444.
  ASSERT_EQ(SetReadOnly(folder / "plain.jpg", true), 0);
  struct stat info {};
  ::stat((folder / "plain.jpg").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  // Read as an unprivileged user, where the 0444 file really cannot be written; the bits must be
  // exactly kAttrReadOnly, passed back through the exit status.
  EXPECT_EQ(test::RunUnprivileged([&] { return ReadAttributes(folder / "plain.jpg").bits; }), kAttrReadOnly);
  ASSERT_EQ(SetReadOnly(folder / "plain.jpg", false), 0);
  ::stat((folder / "plain.jpg").c_str(), &info);
  // Clearing read-only gives back only the owner's write bit: 0644, not the earlier 0666.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace lumora::fileops
