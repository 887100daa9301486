#pragma once
// File-name masks as users type them: "*" any run of characters, "?" one character,
// letters compared without regard to case (ASCII letters; other bytes exactly). "*.*"
// means every name, with or without a dot. A mask text may hold several masks separated
// by ";" (empty pieces are ignored).
#include <string>
#include <string_view>
#include <vector>

namespace lumora::fileops {

bool MatchNameMask(std::string_view name, std::string_view mask);

class TNameMasks {
 public:
  explicit TNameMasks(std::string_view masks);
  bool Matches(std::string_view name) const;
  bool Empty() const { return masks_.empty(); }

 private:
  std::vector<std::string> masks_;  // lower-cased, "*.*" made "*"
};

}  // namespace lumora::fileops
