#include "fileops/selection_rules.h"

namespace lumora::fileops {

int NeighbourAfterRemoval(std::span<const bool> selected) {
  int first = -1;
  for (int i = 0; i < int(selected.size()); ++i)
    if (selected[i]) {
      first = i;
      break;
    }
  if (first < 0) return -1;
  for (int i = first - 1; i >= 0; --i)
    if (!selected[i]) return i;
  for (int i = first + 1; i < int(selected.size()); ++i)
    if (!selected[i]) return i;
  return -1;
}

std::string AutoRenameCandidate(std::string_view name, int round) {
  if (round <= 0) return std::string(name);
  const std::size_t firstDot = name.find('.');
  const std::size_t lastDot = name.rfind('.');
  std::string base(firstDot == std::string_view::npos ? name : name.substr(0, firstDot));
  base.append(std::size_t(round), '1');
  if (lastDot != std::string_view::npos) base += name.substr(lastDot);
  return base;
}

}  // namespace lumora::fileops
