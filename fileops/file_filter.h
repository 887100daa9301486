#pragma once
// Optional size and modification-time ranges a found file must lie in (the file search's
// "Size" and "Modified" rows). An empty range lets every file through.
#include <cstdint>
#include <optional>
#include <string>

namespace lumora::fileops {

struct TFileFilter {
  std::optional<std::uint64_t> MinBytes = {}, MaxBytes = {};  // both inclusive
  // Seconds since the epoch: from inclusive, before exclusive (the day after the last one).
  std::optional<std::int64_t> ModifiedFrom = {}, ModifiedBefore = {};

  bool Any() const { return MinBytes || MaxBytes || ModifiedFrom || ModifiedBefore; }
  bool Accepts(std::uint64_t bytes, std::int64_t modified) const;
  // Looks the file up (following a link); a file that cannot be looked up is not accepted.
  bool AcceptsFile(const std::string& path) const;
};

}  // namespace lumora::fileops
