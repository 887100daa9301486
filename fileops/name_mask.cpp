#include "fileops/name_mask.h"

namespace lumora::fileops {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Greedy match with one remembered star: linear in the common cases and at most
// name x mask steps, never exponential.
bool Glob(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    // A star is a wildcard even where the name holds a "*" (Linux names may).
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
      ++n;
      ++m;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchNameMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  return Glob(name, mask);
}

TNameMasks::TNameMasks(std::string_view masks) {
  while (!masks.empty()) {
    const std::size_t semi = masks.find(';');
    std::string_view piece = masks.substr(0, semi);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (!piece.empty()) {
      std::string mask = piece == "*.*" ? std::string("*") : std::string(piece);
      for (char& c : mask) c = Lower(c);
      masks_.push_back(std::move(mask));
    }
    if (semi == std::string_view::npos) break;
    masks.remove_prefix(semi + 1);
  }
}

bool TNameMasks::Matches(std::string_view name) const {
  for (const std::string& mask : masks_)
    if (Glob(name, mask)) return true;
  return false;
}

}  // namespace lumora::fileops
