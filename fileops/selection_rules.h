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
// round appends one more "1" to the part before the first "." and puts back the part from
// the last "." ("photo.jpg" -> "photo1.jpg", "photo11.jpg"; "a.b.jpg" -> "a1.jpg";
// "README" -> "README1").
std::string AutoRenameCandidate(std::string_view name, int round);

}  // namespace lumora::fileops
