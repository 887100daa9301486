// Fuzz target of the AVIF reader (a library underneath): header description and decode
// of arbitrary bytes must end in a picture or the codec's exception, within the limits;
// the metadata collected for a save must come back or be empty.
#include "fuzz/reader_fuzz.h"
#include "imaging/codecs/avif_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  (void)lumora::ReadAvifMetadata(std::span<const std::uint8_t>(data, size));
  return FuzzRegisteredReader("avif", data, size);
}
