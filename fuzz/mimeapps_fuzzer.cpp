// The user's mimeapps.list may hold anything. Making the program the default never fails,
// names it first for every type afterwards, and a second run changes nothing more.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mimeapps_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace lumora::mimeapps;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.size() > kMaxMimeAppsBytes) return 0;
  const std::vector<std::string> types = {"image/jpeg", "image/png"};
  const std::string once = SetDefaults(text, types, "lumora.desktop");
  for (const std::string& type : types) {
    const auto listed = ListedFor(once, kDefaultApplications, type);
    if (listed.empty() || listed.front() != "lumora.desktop") std::abort();
  }
  if (SetDefaults(once, types, "lumora.desktop") != once) std::abort();
  return 0;
}
