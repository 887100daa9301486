/*
 * Plans and performs a numbered renaming. SeriesTargets derives each file's new path from its
 * position in the list, CheckSeriesNaming validates the naming against those targets, and
 * RenameSeries first marks the lines that cannot move with BlockedLines. It then renames directly
 * when no new name is another moving file's old name, and otherwise goes through temporary names
 * in two passes with an undo. Each TRenameLine records where its file is and the result of the
 * last step, which RenameLineText turns into the list's text.
 */
#include "convert/incremental_rename.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace lumora::convert {

using fileops::TFileOpError;

std::string SeriesNumberText(unsigned long long number, int digits) {
  std::string text = std::to_string(number);
  // Pads but never cuts: 7 with 3 digits is "007", and 1234 with 3 digits stays "1234".
  if (int(text.size()) < digits) text.insert(0, size_t(digits) - text.size(), '0');
  return text;
}

std::string_view ExtensionOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = path.find_last_of('.');
  // dot < nameStart means the last full stop is in a folder; dot == nameStart counts, so
  // ".profile" gives ".profile" here.
  if (dot == std::string_view::npos || dot < nameStart) return {};
  return path.substr(dot);
}

namespace {

constexpr size_t kMaxNumberDigits = 18;  // so the number and the count stay in 64 bits
constexpr size_t kMaxFileNameBytes = 255;

std::string NewFileName(std::string_view path, const TSeriesNaming& naming, unsigned long long number) {
  // The pad width is the length of the first number's text, not of the largest number, so "7" over
  // 4 files gives _7 to _10.
  return naming.baseName + "_" + SeriesNumberText(number, int(naming.firstNumber.size())) +
         std::string(ExtensionOf(path));
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

TFileOpResult Rename(const std::string& from, const std::string& to) {
  // RenameInFolder works inside the folder of from, which holds for series targets and temporary
  // names since both stay in the source's folder.
  return fileops::RenameInFolder(fileops::FolderOf(from), std::string(fileops::FileNameOf(from)),
                                 std::string(fileops::FileNameOf(to)));
}

// A name in the file's folder that nothing else uses, for the first of the two steps.
std::string TemporaryPath(const std::string& path, size_t index) {
  // The process id and the line index keep temporaries apart between lines of one run and between
  // programs running at once.
  return fileops::JoinPath(fileops::FolderOf(path),
                           ".lumora-rename-" + std::to_string(::getpid()) + "-" + std::to_string(index));
}

// Lines that cannot be renamed before anything moves: a path listed a second time, a file
// that is gone, and a new name held by a file that stays where it is (outside the series,
// or a line that itself cannot move). Settled by repeating until nothing changes.
std::vector<bool> BlockedLines(std::vector<TRenameLine>& lines) {
  std::vector<bool> blocked(lines.size(), false);
  std::set<std::string> seen;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A path listed again is blocked from its second listing on and reported as SourceMissing,
    // like a file that is gone.
    if (!seen.insert(lines[i].oldPath).second || !Exists(lines[i].oldPath)) {
      blocked[i] = true;
      lines[i].result = {TFileOpError::SourceMissing, ENOENT};
    }
  }
  // Blocking a line keeps its old path occupied, which can block the line that wanted that name;
  // e.g. a->b with b held outside, then c->a, blocks c only on the second pass.
  for (bool changed = true; changed;) {
    changed = false;
    std::set<std::string> leaving;
    for (size_t i = 0; i < lines.size(); ++i)
      if (!blocked[i]) leaving.insert(lines[i].oldPath);
    for (size_t i = 0; i < lines.size(); ++i) {
      // A new name that is free, or that is the old path of a line still moving, is accepted.
      if (blocked[i] || leaving.count(lines[i].newPath) || !Exists(lines[i].newPath)) continue;
      blocked[i] = true;
      lines[i].result = {TFileOpError::TargetExists, EEXIST};
      changed = true;
    }
  }
  return blocked;
}

}  // namespace

TSeriesProblem CheckSeriesNaming(const TSeriesNaming& naming, const std::vector<std::string>& paths) {
  if (naming.baseName.empty()) return TSeriesProblem::EmptyName;
  // A string_view of length 2 so the search also covers the NUL character, where a plain C string
  // would end.
  if (naming.baseName.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
    return TSeriesProblem::InvalidName;
  if (naming.firstNumber.empty()) return TSeriesProblem::EmptyNumber;
  if (naming.firstNumber.size() > kMaxNumberDigits ||
      !std::all_of(naming.firstNumber.begin(), naming.firstNumber.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return TSeriesProblem::InvalidNumber;
  // Targets are built only after the digit checks, because SeriesTargets parses firstNumber with
  // stoull.
  const std::vector<std::string> targets = SeriesTargets(paths, naming);
  for (const std::string& target : targets)
    if (fileops::FileNameOf(target).size() > kMaxFileNameBytes) return TSeriesProblem::NameTooLong;
  return TSeriesProblem::None;
}

std::vector<std::string> SeriesTargets(const std::vector<std::string>& paths, const TSeriesNaming& naming) {
  // Prefixing "0" makes an empty firstNumber parse as 0 instead of throwing.
  unsigned long long number = std::stoull("0" + naming.firstNumber);
  std::vector<std::string> targets;
  targets.reserve(paths.size());
  for (const std::string& path : paths) {
    const size_t slash = path.find_last_of('/');
    // The folder keeps its trailing slash and a bare file name gets none, so each target stays in
    // its source's folder.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    targets.push_back(folder + NewFileName(path, naming, number++));
  }
  return targets;
}

std::vector<TRenameLine> RenameSeries(const std::vector<std::string>& paths, const TSeriesNaming& naming) {
  const std::vector<std::string> targets = SeriesTargets(paths, naming);
  std::vector<TRenameLine> lines(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) lines[i] = {paths[i], targets[i], paths[i], {}};
  const std::vector<bool> blocked = BlockedLines(lines);

  std::set<std::string> oldPaths;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!blocked[i]) oldPaths.insert(lines[i].oldPath);
  bool overlapping = false;
  // A line whose new name is any moving line's old name, its own included, makes the series
  // overlapping.
  for (size_t i = 0; i < lines.size(); ++i) overlapping |= !blocked[i] && oldPaths.count(lines[i].newPath) > 0;

  if (!overlapping) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (blocked[i]) continue;
      // Without overlap the lines are independent: a refused line keeps its old name and the
      // others go on.
      lines[i].result = Rename(lines[i].oldPath, lines[i].newPath);
      if (lines[i].result) lines[i].where = lines[i].newPath;
    }
    return lines;
  }

  // First step: every file to a temporary name; second step: each to its new name. A
  // refusal in either brings every file back to its old name: an overlapping series is
  // renamed completely or not at all.
  std::vector<size_t> moved;
  std::vector<std::string> temporaries(lines.size());
  // undo first moves renamed files back to their temporaries, then each temporary back to its old
  // name, so an old name held by another file's new name is freed before it is needed; every line
  // not at its new name gets the failure that started the undo.
  auto undo = [&](const TFileOpResult& why) {
    for (size_t i : moved)
      if (lines[i].where == lines[i].newPath && Rename(lines[i].newPath, temporaries[i]))
        lines[i].where = temporaries[i];
    for (size_t i : moved) {
      if (lines[i].where == temporaries[i] && Rename(temporaries[i], lines[i].oldPath))
        lines[i].where = lines[i].oldPath;
    }
    for (size_t i = 0; i < lines.size(); ++i)
      if (!blocked[i] && lines[i].where != lines[i].newPath) lines[i].result = why;
  };
  // Every moving line leaves its old name before any takes a new one, so no new name is still held
  // by the series in the second pass.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (blocked[i]) continue;
    temporaries[i] = TemporaryPath(lines[i].oldPath, i);
    const TFileOpResult result = Rename(lines[i].oldPath, temporaries[i]);
    if (!result) {
      undo(result);
      return lines;
    }
    lines[i].where = temporaries[i];
    moved.push_back(i);
  }
  for (size_t i : moved) {
    const TFileOpResult result = Rename(temporaries[i], lines[i].newPath);
    if (!result) {
      undo(result);
      return lines;
    }
    lines[i].where = lines[i].newPath;
  }
  return lines;
}

std::string RenameLineText(const TRenameLine& line) {
  // Renamed needs a good result and the file at its new name; a line brought back by undo shows
  // the error with its old path.
  if (line.Renamed()) return line.newPath;
  return std::string(kRenameErrorPrefix) + line.where;
}

}  // namespace lumora::convert
