#pragma once
// The program-wide pseudo-random source of the pixel effects. A 32-bit seed, 0 when the
// program starts and never reseeded: each draw does S := S * 134775813 + 1 (mod 2^32)
// and Random(n) is the upper half of the 64-bit product S * n. The same effects on the
// same pictures in the same order after a start therefore give the same results.
//
// The noise and spray effects draw from it in a fixed pixel order, so they run on one
// thread; the source itself is not meant to be shared between threads.
#include <cstdint>

namespace lumora {

class TProgramRandom {
 public:
  // 0..n-1 for n >= 1; 0 for n <= 0. Every call moves the seed on, also for n <= 0.
  int Random(int n) {
    seed_ = seed_ * 134775813u + 1u;
    if (n <= 0) return 0;
    return int((std::uint64_t(seed_) * std::uint32_t(n)) >> 32);
  }
  std::uint32_t Seed() const { return seed_; }
  // Tests set the seed to replay a run; the program never does.
  void SetSeed(std::uint32_t seed) { seed_ = seed; }

 private:
  std::uint32_t seed_ = 0;
};

// The one source of the program.
TProgramRandom& ProgramRandom();

}  // namespace lumora
