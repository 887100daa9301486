/*
 * Plain functions that decide which row to select after a removal, which name to try after a
 * clash, and whether a rename needs confirming.
 */
#include "fileops/selection_rules.h"

#include <cctype>

namespace lumora::fileops {

int NeighbourAfterRemoval(std::span<const bool> selected) {
  int first = -1;
  for (int i = 0; i < int(selected.size()); ++i)
    if (selected[i]) {
      first = i;
      break;
    }
  if (first < 0) return -1;
  // Example: selected {no, yes, no, yes} gives first = 1 and returns 0; {yes, yes, no} has nothing
  // before the first selected row, so the forward scan returns 2.
  for (int i = first - 1; i >= 0; --i)
    if (!selected[i]) return i;
  for (int i = first + 1; i < int(selected.size()); ++i)
    if (!selected[i]) return i;
  return -1;
}

std::string AutoRenameCandidate(std::string_view name, int round) {
  if (round <= 0) return std::string(name);
  // A leading dot counts as the extension: ".bashrc" in round 1 gives "1.bashrc".
  const std::size_t lastDot = name.rfind('.');
  std::string base(lastDot == std::string_view::npos ? name : name.substr(0, lastDot));
  base.append(std::size_t(round), '1');
  if (lastDot != std::string_view::npos) base += name.substr(lastDot);
  return base;
}

}  // namespace lumora::fileops

namespace lumora::fileops {
namespace {

std::string_view ExtensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A name with no dot gives an empty extension, so renaming "README" to "README.txt" counts as a
  // change.
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool RenameChangesType(std::string_view oldName, std::string_view newName) {
  // A leading or trailing space or tab counts as a change, whatever the extensions are.
  if (!newName.empty() && (IsBlank(newName.front()) || IsBlank(newName.back()))) return true;
  return !SameIgnoringCase(ExtensionOf(oldName), ExtensionOf(newName));
}

}  // namespace lumora::fileops
