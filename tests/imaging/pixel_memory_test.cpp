// Pixel blocks: zero-filled whatever their size and usable while the page toucher still
// runs; a block freed at once waits for its toucher to stop.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/core/pixel_memory.h"

namespace lumora {
namespace {

TEST(PixelMemoryTest, BlocksAreZeroAndWritableWhileTheirPagesComeIn) {
  for (size_t bytes : {size_t(1), size_t(4096), size_t(8) << 20, (size_t(72) << 20) + 13}) {
    SCOPED_TRACE(bytes);
    TPixelBlock block = AllocatePixelBlock(bytes);
    // Written from the start while the toucher works from the end; both ends stay zero
    // where nothing was written.
    std::memset(block.get(), 0xA5, bytes / 2);
    for (size_t at : {bytes / 2, bytes - 1, bytes * 3 / 4}) {
      if (at >= bytes / 2 && at < bytes) {
        EXPECT_EQ(block[at], 0) << at;
      }
    }
    if (bytes > 1) {
      EXPECT_EQ(block[bytes / 2 - 1], 0xA5);
    }
  }
  for (int i = 0; i < 5; ++i) AllocatePixelBlock(size_t(256) << 20)[0] = 1;
}

}  // namespace
}  // namespace lumora
