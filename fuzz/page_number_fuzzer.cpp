// The page number text is whatever the user typed or the stored page setup holds. Any
// text must format without failing, and the result stays within the text's length plus
// one formatted number (widths are capped).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "printing/print_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::int64_t page = 0;
  if (size >= sizeof page) {
    std::memcpy(&page, data, sizeof page);
    data += sizeof page;
    size -= sizeof page;
  }
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  const std::string text = lumora::printing::FormatPageNumber(format, page);
  if (text.size() > size + 64 + 21) std::abort();
  return 0;
}
