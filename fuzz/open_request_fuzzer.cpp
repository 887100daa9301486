// Open requests arrive from any program of the user on the local socket. Parsing never
// fails, and any name that the sending side accepts comes back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/open_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace lumora::requests;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto macros = ParseRequest(text)) (void)LastOpenPath(*macros);
  if (const auto request = OpenRequest(text)) {
    const auto macros = ParseRequest(*request);
    if (!macros || LastOpenPath(*macros) != text) std::abort();
  }
  return 0;
}
