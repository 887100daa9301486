// Thumbnail cache entries are PNG files in a folder other programs write to as well; their
// text chunks are read before the picture. Reading never fails on any bytes; texts written
// into a PNG read back first, in order, followed by what the file held.
#include <cstdint>
#include <cstdlib>

#include "formats/png_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const auto texts = lumora::png::ReadPngTexts({data, size});
  if (!texts) return 0;
  const auto written = lumora::png::WithPngTexts({data, size}, *texts);
  if (written.empty()) return 0;
  const auto again = lumora::png::ReadPngTexts(written);
  if (!again || again->size() < texts->size()) std::abort();
  const size_t added = again->size() - texts->size();
  for (size_t i = 0; i < texts->size(); ++i)
    if ((*again)[added + i] != (*texts)[i]) std::abort();
  // The added ones are those of the file's texts that could be written, in their order.
  size_t next = 0;
  for (size_t i = 0; i < added; ++i) {
    while (next < texts->size() && (*texts)[next] != (*again)[i]) ++next;
    if (next++ == texts->size()) std::abort();
  }
  return 0;
}
