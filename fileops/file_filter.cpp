/*
 * Tests a file's size and modification time against a TFileFilter's optional bounds; unset bounds
 * are skipped.
 */
#include "fileops/file_filter.h"

#include <sys/stat.h>

namespace lumora::fileops {

bool TFileFilter::Accepts(std::uint64_t bytes, std::int64_t modified) const {
  if (MinBytes && bytes < *MinBytes) return false;
  if (MaxBytes && bytes > *MaxBytes) return false;
  if (ModifiedFrom && modified < *ModifiedFrom) return false;
  if (ModifiedBefore && modified >= *ModifiedBefore) return false;
  return true;
}

bool TFileFilter::AcceptsFile(const std::string& path) const {
  struct stat info {};
  // stat follows links, so a link is judged by its target's size and time.
  if (::stat(path.c_str(), &info) != 0) return false;
  return Accepts(std::uint64_t(info.st_size), std::int64_t(info.st_mtime));
}

}  // namespace lumora::fileops
