#include "imaging/core/pixel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

namespace lumora {
namespace {

// Below this the allocator's own zeroed memory is as fast.
constexpr size_t kMappedBlockBytes = size_t(8) << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseMappedBlocks = false;  // keep the sanitizer's guard zones around every block
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUseMappedBlocks = false;
#else
constexpr bool kUseMappedBlocks = true;
#endif
#else
constexpr bool kUseMappedBlocks = true;
#endif

// Steps of the page toucher: whole huge pages, so a step never shares one with the
// filling code's current page for long.
constexpr size_t kTouchStep = size_t(4) << 20;

}  // namespace

struct TPageToucher {
  std::atomic<bool> stop{false};
  std::thread thread;

  void Run(std::uint8_t* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    for (size_t end = bytes; end > 0 && !stop.load(std::memory_order_relaxed);) {
      const size_t begin = end > kTouchStep ? (end - kTouchStep) / kTouchStep * kTouchStep : 0;
      // Faults the pages in as a write would, without writing; an older kernel refuses
      // (EINVAL), and the filling code then faults them itself.
      if (madvise(block + begin, end - begin, MADV_POPULATE_WRITE) != 0) return;
      end = begin;
    }
#else
    (void)block, (void)bytes;
#endif
  }
  ~TPageToucher() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
};

void TPixelBlockDeleter::operator()(std::uint8_t* block) const {
  if (!block) return;
  if (Toucher) {
    Toucher->stop = true;
    if (Toucher->thread.joinable()) Toucher->thread.join();
  }
  if (MappedBytes) munmap(block, MappedBytes);
  else std::free(block);
}

TPixelBlock AllocatePixelBlock(size_t bytes) {
  if (kUseMappedBlocks && bytes >= kMappedBlockBytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t mapped = (bytes + page - 1) / page * page;
    void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(block, mapped, MADV_HUGEPAGE);  // a hint; without huge pages the block works the same
#endif
    auto* bytesOf = static_cast<std::uint8_t*>(block);
    TPixelBlockDeleter deleter{mapped, std::make_shared<TPageToucher>()};
    try {
      deleter.Toucher->thread = std::thread([toucher = deleter.Toucher.get(), bytesOf, mapped] {
        toucher->Run(bytesOf, mapped);
      });
    } catch (const std::system_error&) {
      deleter.Toucher.reset();  // no thread to spare: the pages come in as they are filled
    }
    return TPixelBlock(bytesOf, std::move(deleter));
  }
  void* block = std::calloc(bytes ? bytes : 1, 1);
  if (!block) throw std::bad_alloc();
  return TPixelBlock(static_cast<std::uint8_t*>(block), TPixelBlockDeleter{0, nullptr});
}

}  // namespace lumora
