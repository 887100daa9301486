#pragma once
// Zero-filled memory for pixel blocks. A fresh block of a large picture costs more in
// page faults than in filling: large blocks therefore come straight from the kernel
// (zero already, no second pass) and ask for huge pages, which turns the ~17,000 page
// faults of a 24-megapixel picture into a few dozen. The kernel still clears every page
// on its first touch (some 10 ms per 72 MB, a tenth of a JPEG decode), so a helper
// thread touches the pages ahead of the code that fills the block, on the other core.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumora {

struct TPageToucher;

struct TPixelBlockDeleter {
  size_t MappedBytes = 0;  // 0: the block came from calloc
  std::shared_ptr<TPageToucher> Toucher;  // stopped before the block goes
  void operator()(std::uint8_t* block) const;
};
using TPixelBlock = std::unique_ptr<std::uint8_t[], TPixelBlockDeleter>;

// A zero-filled block of `bytes` bytes; raises std::bad_alloc when there is no memory.
// The pages of a large block are brought in from its end backwards (the top rows of a
// bottom-up picture, where readers begin).
TPixelBlock AllocatePixelBlock(size_t bytes);

}  // namespace lumora
