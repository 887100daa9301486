#pragma once
// Renaming a list of files into one numbered series: each file keeps its folder and
// extension and is named BASE_NUMBER, the number running over the whole list and padded
// with zeros to the length of the first number's text ("001" gives _001, _002; "7" gives
// _7 ... _10; "0099" gives _0099, _0100; never cut).
//
// No file is lost and nothing is replaced. A file whose new name is held by a file outside
// the series (or by one of the series that cannot move) stays under its old name. A series
// whose new names are old names of its own files (renumbering 001-010 from 002) first moves
// every file to a temporary name in its folder and then to its new name, so no file waits
// for a name another still holds; it is renamed completely or not at all: after a refusal
// every file comes back to its old name. A failure half way leaves every file under its
// old or its new name (a temporary name only when even the way back was refused), and each
// line says which.
#include <string>
#include <string_view>
#include <vector>

#include "fileops/file_ops.h"

namespace lumora::convert {

using fileops::TFileOpResult;

// `number` in decimal, padded on the left with zeros to at least `digits` digits.
std::string SeriesNumberText(unsigned long long number, int digits);

// The extension of a path's file name with its full stop and letter case ("" without one):
// the part from the last full stop after the last "/".
std::string_view ExtensionOf(std::string_view path);

struct TSeriesNaming {
  std::string baseName = "NewName";
  std::string firstNumber = "001";  // digits only; its length is the minimum width
};

enum class TSeriesProblem {
  None,
  EmptyName,      // the base name is empty
  InvalidName,    // the base name holds "/" or NUL
  EmptyNumber,    // no first number
  InvalidNumber,  // anything but digits, or more than 18 of them
  NameTooLong,    // a new name would be longer than a file name may be (255 bytes)
};
TSeriesProblem CheckSeriesNaming(const TSeriesNaming& naming, const std::vector<std::string>& paths);

// The new path of each file, in list order (CheckSeriesNaming must have passed).
std::vector<std::string> SeriesTargets(const std::vector<std::string>& paths, const TSeriesNaming& naming);

// What became of one line.
struct TRenameLine {
  std::string oldPath;
  std::string newPath;  // the target
  std::string where;    // where the file is now: newPath, oldPath, or (a failure that could not
                        // even be undone) its temporary name
  TFileOpResult result;
  bool Renamed() const { return result && where == newPath; }
};

// Renames the files of `paths` into the series. The lines come back in list order.
std::vector<TRenameLine> RenameSeries(const std::vector<std::string>& paths, const TSeriesNaming& naming);

// A line as the list shows it after renaming: the new path, or "ERROR * " and the path the
// file still has.
std::string RenameLineText(const TRenameLine& line);
inline constexpr std::string_view kRenameErrorPrefix = "ERROR * ";

}  // namespace lumora::convert
