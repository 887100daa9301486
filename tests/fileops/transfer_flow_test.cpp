// The one transfer flow: the checks each file goes through under the two sets of rules
// (a drop, the file manager), what is selected after, byte progress and Stop on a worker,
// and the leftovers of a killed run.
#include "fileops/transfer_flow.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "fileops_fixture.h"

namespace lumora::fileops {
namespace {

using test::TTempFolder;

// Bare names, sorted, so comparisons do not depend on the order of directory entries.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A process id that belonged to a process which has ended.
pid_t EndedProcess() {
  // The child exits at once and is reaped, so its process id no longer belongs to a running
  // process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// The rows run in order and share both folders, so later rows see what earlier ones left; the row
// that copies taken.jpg relies on the first row leaving it in place.
TEST(TransferFlow, EachFileIsCheckedByTheRulesOfItsCaller) {
  TTempFolder from, to;
  test::WriteText(from / "new.jpg", "new");
  test::WriteText(from / "taken.jpg", "mine");
  test::WriteText(from / "empty.jpg", "");
  std::filesystem::create_directory(from / "folder");
  test::WriteText(to / "taken.jpg", "theirs");

  struct Row {
    const char* name;
    TTransfer kind;
    bool autoRename, missingIsEmpty;
    TTransferOutcome outcome;
    // A target is reported even when nothing arrived there.
    const char* target;  // in `to`
  };
  // Moving onto a taken name without auto-rename gives NameTaken. A zero-byte file or a folder
  // gives Empty and creates nothing. A missing source is Empty under drop rules (missingIsEmpty)
  // and Missing otherwise. A copy with auto-rename lands at taken1.jpg.
  const Row rows[] = {
      {"taken.jpg", TTransfer::Move, false, true, TTransferOutcome::NameTaken, "taken.jpg"},
      {"empty.jpg", TTransfer::Copy, false, true, TTransferOutcome::Empty, "empty.jpg"},
      {"folder", TTransfer::Move, false, true, TTransferOutcome::Empty, "folder"},
      {"gone.jpg", TTransfer::Move, false, true, TTransferOutcome::Empty, "gone.jpg"},       // a drop names it
      {"gone.jpg", TTransfer::Move, true, false, TTransferOutcome::Missing, "gone.jpg"},     // the manager skips it
      {"taken.jpg", TTransfer::Copy, true, false, TTransferOutcome::Arrived, "taken1.jpg"},  // renamed
      {"new.jpg", TTransfer::Move, false, true, TTransferOutcome::Arrived, "new.jpg"},
  };
  for (const Row& row : rows) {
    TTransferRules rules;
    rules.kind = row.kind;
    rules.autoRename = row.autoRename;
    rules.missingIsEmpty = row.missingIsEmpty;
    const TTransferReport report = TransferFile(from / row.name, to.path(), rules);
    EXPECT_EQ(report.outcome, row.outcome) << row.name;
    EXPECT_EQ(report.target, to / row.target) << row.name;
  }
  EXPECT_EQ(test::ReadText(to / "taken.jpg"), "theirs");
  EXPECT_EQ(test::ReadText(to / "taken1.jpg"), "mine");
  EXPECT_TRUE(test::Exists(from / "taken.jpg"));  // copied, and refused when moved
  EXPECT_FALSE(test::Exists(from / "new.jpg"));
  EXPECT_EQ(test::ReadText(to / "new.jpg"), "new");
  // The empty file and the folder produced nothing in the target.
  EXPECT_FALSE(test::Exists(to / "empty.jpg"));
  EXPECT_FALSE(test::Exists(to / "folder"));
}

TEST(TransferFlow, ReportsComeInOrderAndDecideTheSelection) {
  TTempFolder from, to;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) test::WriteText(from / name, name);
  // b.jpg clashes with an older file, and e.jpg is empty.
  test::WriteText(to / "b.jpg", "old");
  test::WriteText(from / "e.jpg", "");
  std::vector<std::string> seen;
  const std::vector<std::string> sources = {from / "a.jpg", from / "b.jpg", from / "c.jpg", from / "e.jpg"};
  // The callback is called once per source, in the order the sources were given.
  const auto reports = RunTransfers(sources, to.path(), TTransferRules{}, nullptr,
                                    [&](const TTransferReport& report) { seen.push_back(report.source); });
  EXPECT_EQ(seen, sources);
  ASSERT_EQ(reports.size(), 4u);
  // The selection holds file names: the last report that Arrived (c.jpg, not the empty e.jpg after
  // it) and the one that clashed. An empty report list selects nothing.
  const TTransferSelection selection = SelectionAfter(reports);
  EXPECT_EQ(selection.arrived, "c.jpg");  // the last that arrived, not the empty one after it
  EXPECT_EQ(selection.clashed, "b.jpg");
  EXPECT_EQ(SelectionAfter({}).arrived, "");
}

TEST(TransferFlow, WorkerCountsBytesAndStopLeavesNoPartialFile) {
  TTempFolder from, to;
  const std::string big = from / "big.raw";
  {
    // Sparse: quick to make, slow enough to copy that Stop lands in the middle.
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Two billion bytes made with ftruncate: a sparse file, quick to create.
    ASSERT_EQ(::ftruncate(fd, 2'000'000'000), 0);
    ::close(fd);
  }
  test::WriteText(from / "small.jpg", "12345");
  // after.jpg is never created, so it counts as a file but adds no bytes.
  TTransferRun run({from / "small.jpg", big, from / "after.jpg"}, to.path(), TTransferRules{});
  // Polls until 100 MB are copied or the run ends. The total is 2,000,000,000 plus the 5 bytes of
  // small.jpg, and the count of 3 includes the missing after.jpg.
  while (run.Monitor().bytesDone < 100'000'000 && !run.Finished())
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(run.Monitor().bytesTotal, 2'000'000'005);
  EXPECT_EQ(run.Monitor().files, 3);
  // Stop lands during the big copy: that file and the never-reached after.jpg both report Stopped,
  // only small.jpg ends up in the target, and the source stays.
  run.Stop();
  run.Wait();
  ASSERT_TRUE(run.Finished());
  const auto reports = run.TakeReports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].outcome, TTransferOutcome::Arrived);
  EXPECT_EQ(reports[1].outcome, TTransferOutcome::Stopped);
  EXPECT_EQ(reports[2].outcome, TTransferOutcome::Stopped);
  EXPECT_EQ(Entries(to.path()), std::vector<std::string>{"small.jpg"});  // no temporary copy left
  EXPECT_TRUE(test::Exists(big));
}

TEST(TransferFlow, StoppedMoveBetweenVolumesKeepsTheSource) {
  TTempFolder from, to("/dev/shm");
  if (!to.ok() || test::DeviceOf(from.path()) == test::DeviceOf(to.path())) GTEST_SKIP() << "no second volume here";
  const std::string big = from / "big.raw";
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_EQ(::ftruncate(fd, 1'000'000'000), 0);
  ::close(fd);
  TTransferRules rules;
  rules.kind = TTransfer::Move;
  TTransferRun run({big}, to.path(), rules);
  // If the copy finishes before Stop arrives, the report is Arrived and the test skips, because
  // nothing was stopped.
  while (run.Monitor().bytesDone < 10'000'000 && !run.Finished())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  run.Stop();
  run.Wait();
  const auto reports = run.TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  if (reports[0].outcome == TTransferOutcome::Arrived) GTEST_SKIP() << "the copy ended before Stop came";
  EXPECT_EQ(reports[0].outcome, TTransferOutcome::Stopped);
  EXPECT_TRUE(test::Exists(big));
  // A stopped cross-volume move must keep its source and leave the target folder empty.
  EXPECT_TRUE(Entries(to.path()).empty());
}

TEST(TransferFlow, CopyOfAKilledProcessLeavesATemporaryFileThatTheNextRunRemoves) {
  TTempFolder from, to;
  const std::string big = from / "big.raw";
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Four billion sparse bytes keep the child copying long enough to be killed in the middle.
  ASSERT_EQ(::ftruncate(fd, 4'000'000'000), 0);
  ::close(fd);
  // The copy runs in a child process so that SIGKILL ends it without any cleanup code running.
  const pid_t child = ::fork();
  if (child == 0) {
    CopyFile(big, to / "big.raw");
    ::_exit(0);
  }
  // Wait for the child's temporary copy to appear, then kill it in the middle.
  bool started = false;
  // Polls up to 5000 times, a millisecond apart, for a ".part" entry to appear.
  for (int i = 0; i < 5000 && !started; ++i) {
    for (const std::string& name : Entries(to.path())) started |= name.ends_with(".part");
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(child, SIGKILL);
  // The child is reaped before the assertion, so a failed check leaves no stray process.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(started);
  // A normal exit means the copy finished before the kill.
  if (!WIFSIGNALED(status)) GTEST_SKIP() << "the copy ended before it could be killed";
  ASSERT_EQ(Entries(to.path()).size(), 1u);  // the killed copy's temporary file
  test::WriteText(from / "next.jpg", "next");
  // The next run into the same folder removes the killed copy's leftover, so only next.jpg
  // remains.
  RunTransfers({from / "next.jpg"}, to.path(), TTransferRules{});
  EXPECT_EQ(Entries(to.path()), std::vector<std::string>{"next.jpg"});
}

TEST(TransferFlow, LeftoversOfEndedRunsGoWhenTheFolderIsWrittenAgain) {
  TTempFolder from, to;
  // An ended process id stands for an owner that is gone; this process's id stands for one that
  // may still be copying.
  const std::string ended = std::to_string(EndedProcess());
  const std::string ours = std::to_string(::getpid());
  // A temporary name is a dot, the file name, ".lumora-", the owner's process id, "-", a counter,
  // then ".part".
  const std::string stale = ".photo.jpg.lumora-" + ended + "-3.part";
  const std::string live = ".photo.jpg.lumora-" + ours + "-7.part";
  // Each lookalike breaks one part of that form: a non-digit counter, no leading dot, another
  // suffix, no file name, an oversized id, id 0, an empty id and an empty counter. None of them
  // may be removed.
  const std::string lookalikes[] = {".photo.jpg.lumora-" + ended + "-x.part",
                                    "photo.jpg.lumora-" + ended + "-3.part",
                                    ".photo.jpg.lumora-" + ended + "-3.partial",
                                    ".lumora-" + ended + "-3.part",
                                    ".photo.jpg.lumora-99999999999999999999-3.part",
                                    ".photo.jpg.lumora-0-3.part",
                                    ".photo.jpg.lumora--3.part",
                                    ".photo.jpg.lumora-" + ended + "-.part"};
  for (const std::string& name : {stale, live}) test::WriteText(to / name, "half");
  for (const std::string& name : lookalikes) test::WriteText(to / name, "user's");
  // A folder with a stale-looking name is kept; only files are cleared.
  std::filesystem::create_directory(to / (".dir.lumora-" + ended + "-1.part"));
  test::WriteText(from / "next.jpg", "next");
  RunTransfers({from / "next.jpg"}, to.path(), TTransferRules{});
  EXPECT_FALSE(test::Exists(to / stale));
  EXPECT_TRUE(test::Exists(to / live));  // a copy of this process may be running
  for (const std::string& name : lookalikes) EXPECT_TRUE(test::Exists(to / name)) << name;
  EXPECT_TRUE(test::Exists(to / (".dir.lumora-" + ended + "-1.part")));
  EXPECT_EQ(test::ReadText(to / "next.jpg"), "next");
}

}  // namespace
}  // namespace lumora::fileops
