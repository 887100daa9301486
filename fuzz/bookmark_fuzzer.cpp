// Bookmark files are read from the user's configuration folder and may hold anything
// (edited by hand, cut short, another program's data). Reading never fails, and what was
// read writes out and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/bookmark_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace lumora::bookmarks;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = ParseBookmarks(text);
  if (ParseBookmarks(SerializeBookmarks(lines)) != lines) std::abort();
  return 0;
}
