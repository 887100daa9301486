// Fuzz target of the HEIF reader (a library underneath): header description and decode
// of arbitrary bytes must end in a picture or the codec's exception, within the limits.
#include "fuzz/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  return FuzzRegisteredReader("heic", data, size);
}
