// Masks come from the search window's edit and names from any disk. The matcher must
// never crash, never take more than name x mask steps, and agree with a plain table of
// which mask prefix matches which name prefix.
// Input: the mask, a NUL byte, the name (no NUL: the whole input is the mask, name "").
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fileops/name_mask.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// match[i][j]: the first i characters of the mask match the first j of the name.
bool ReferenceMatch(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  std::vector<std::vector<char>> match(mask.size() + 1, std::vector<char>(name.size() + 1, 0));
  match[0][0] = 1;
  for (std::size_t i = 1; i <= mask.size(); ++i) {
    const char m = mask[i - 1];
    for (std::size_t j = 0; j <= name.size(); ++j) {
      if (m == '*') match[i][j] = match[i - 1][j] || (j > 0 && match[i][j - 1]);
      else if (j > 0) match[i][j] = match[i - 1][j - 1] && (m == '?' || Lower(m) == Lower(name[j - 1]));
    }
  }
  return match[mask.size()][name.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size > 4096) return 0;  // the reference table grows with the square of the input
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view mask = input.substr(0, split);
  const std::string_view name = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  if (lumora::fileops::MatchNameMask(name, mask) != ReferenceMatch(name, mask)) std::abort();
  // A mask list matches when one of its pieces does (pieces trimmed of spaces).
  const lumora::fileops::TNameMasks masks(mask);
  bool any = false;
  std::string_view rest = mask;
  while (!rest.empty()) {
    const std::size_t semi = rest.find(';');
    std::string_view piece = rest.substr(0, semi);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (!piece.empty() && ReferenceMatch(name, piece == "*.*" ? std::string_view("*") : piece)) any = true;
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  if (masks.Matches(name) != any) std::abort();
  return 0;
}
