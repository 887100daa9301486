// A packed DIB handed to the BMP writer is checked against its own length: any header
// (sizes, heights of either sign, colour counts, compressions) must end in a written file
// no longer than the block allows, or a refusal, never a read past the block.
// Input: the DIB block itself.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/scanner/dib_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace lumora::twain;
  static const std::string path = [] {
    char name[] = "/tmp/lumora-dib-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  auto dib = std::make_shared<std::vector<std::uint8_t>>(data, data + size);
  if (TWAIN_WriteImageToBmp(dib, path) == kBmpWritten && std::filesystem::file_size(path) > size + 14) std::abort();
  return 0;
}
