#pragma once
// The rules that decide names and selections around file operations, as plain functions.
#include <span>
#include <string>
#include <string_view>

namespace lumora::fileops {

// The row to select after the selected rows of a list are removed: the last unselected
// row before the first selected one; when there is none, the first unselected row after
// it; when there is none either (or nothing is selected), -1.
int NeighbourAfterRemoval(std::span<const bool> selected);

// The `round`-th name tried for `name` when it clashes: round 0 is the name itself; each
// round puts one more "1" before the last extension ("photo.jpg" -> "photo1.jpg",
// "photo11.jpg"; "holiday.2024.jpg" -> "holiday.20241.jpg"; "README" -> "README1"), so no
// part of the name is lost.
std::string AutoRenameCandidate(std::string_view name, int round);

// Whether renaming `oldName` to `newName` may change how the file is opened, so the user is
// asked first: the extension (from the last ".", letter case ignored) differs, or the new
// name starts or ends with a space (which hides it from its type's list).
bool RenameChangesType(std::string_view oldName, std::string_view newName);

}  // namespace lumora::fileops
