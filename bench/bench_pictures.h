#pragma once
// The synthetic pictures the transform and colour benchmarks work on. They are also
// written to files by write_bench_pictures, so other programs can be timed on exactly
// the same pixels (bench/compare_tools.sh).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "imaging/core/pixel_graphic.h"

namespace lumora::bench {

// Resampling and rotation input: smooth gradients, an edge pattern and a little noise.
inline void FillGradientPicture(TPixelGraphic& p, int w, int h) {
  p.Allocate(w, h, 3);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = p.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int noise = int(rng() % 9) - 4;
      const int edge = ((x / 97 + y / 61) % 2) * 60;
      row[3 * x] = std::uint8_t(std::clamp(x * 255 / w + noise, 0, 255));
      row[3 * x + 1] = std::uint8_t(std::clamp(y * 255 / h + edge / 2 + noise, 0, 255));
      row[3 * x + 2] = std::uint8_t(std::clamp((x + y) * 127 / (w + h) + edge + noise, 0, 255));
    }
  }
}

// Colour-reduction input: smooth colour waves, a disc and a box of flat-ish colour,
// and noise, so a palette has to cover many colours.
inline void FillPhotoPicture(TPixelGraphic& image, int w, int h) {
  image.Allocate(w, h, 3);
  std::mt19937 rng(12);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = image.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int n = int(rng() % 17) - 8;
      double r = 128 + 100 * std::sin(x * 0.0021) * std::cos(y * 0.0017);
      double g = 128 + 90 * std::sin((x + y) * 0.0013);
      double b = 128 + 110 * std::cos(x * 0.0009 - y * 0.0023);
      const int dx = x - 2600, dy = y - 1400;
      if (dx * dx + dy * dy < 500 * 500) r = 230, g = 40 + (y - 900) / 8.0, b = 60;
      if (x > 400 && x < 1500 && y > 1800 && y < 2700) r = 20, g = 60 + x / 40.0, b = 200;
      row[3 * x + 0] = std::uint8_t(std::clamp(int(b) + n, 0, 255));
      row[3 * x + 1] = std::uint8_t(std::clamp(int(g) + n, 0, 255));
      row[3 * x + 2] = std::uint8_t(std::clamp(int(r) + n, 0, 255));
    }
  }
}

// Decoding and display input: gradients with fine noise, so a JPEG of it holds about as
// much detail as a camera picture (some 3 bits a pixel at quality 90).
inline void FillNoisyPhoto(TPixelGraphic& image, int w, int h) {
  image.Allocate(w, h, 3);
  std::uint32_t seed = 7;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = image.ScanLine(y);
    for (int x = 0; x < 3 * w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[x] = static_cast<std::uint8_t>(((x + y) >> 4) + (seed >> 28));
    }
  }
}

// Decoding and colour-reduction input that holds about as much detail as a camera
// picture: a midpoint-displacement plasma per channel (every colour region differs), a
// few flat shapes with hard edges, and fine noise. At 6000 x 4000 a quality-90 JPEG of it
// takes nearly 4 bits a pixel (11 MB).
inline void FillPlasmaPhoto(TPixelGraphic& image, int w, int h) {
  image.Allocate(w, h, 3);
  constexpr int kGrid = 2048;  // the plasma's own square, stretched over the picture
  std::mt19937 rng(2024);
  std::vector<float> plasma[3];
  for (std::vector<float>& p : plasma) {
    p.assign(std::size_t(kGrid + 1) * (kGrid + 1), 0.0f);
    auto at = [&](int x, int y) -> float& { return p[std::size_t(y) * (kGrid + 1) + x]; };
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    at(0, 0) = at(kGrid, 0) = at(0, kGrid) = at(kGrid, kGrid) = 128;
    float amplitude = 110;
    for (int step = kGrid; step > 1; step /= 2, amplitude *= 0.6f) {
      const int half = step / 2;
      for (int y = half; y < kGrid; y += step)
        for (int x = half; x < kGrid; x += step)
          at(x, y) = (at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) +
                      at(x + half, y + half)) / 4 + amplitude * unit(rng);
      for (int y = 0; y <= kGrid; y += half)
        for (int x = (y / half % 2 == 0) ? half : 0; x <= kGrid; x += step) {
          float sum = 0;
          int n = 0;
          if (x >= half) sum += at(x - half, y), ++n;
          if (x + half <= kGrid) sum += at(x + half, y), ++n;
          if (y >= half) sum += at(x, y - half), ++n;
          if (y + half <= kGrid) sum += at(x, y + half), ++n;
          at(x, y) = sum / n + amplitude * unit(rng);
        }
    }
  }
  std::uint32_t seed = 99;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = image.ScanLine(y);
    const int gy = int(std::int64_t(y) * kGrid / h);
    for (int x = 0; x < w; ++x) {
      const int gx = int(std::int64_t(x) * kGrid / w);
      int c[3];
      for (int k = 0; k < 3; ++k) c[k] = int(plasma[k][std::size_t(gy) * (kGrid + 1) + gx]);
      const int dx = x - w / 3, dy = y - h / 2;
      if (std::int64_t(dx) * dx + std::int64_t(dy) * dy < std::int64_t(h / 6) * (h / 6)) c[0] = 220, c[1] = 60 + y % 40, c[2] = 50;
      if (x > w * 6 / 10 && x < w * 8 / 10 && y > h / 5 && y < h * 2 / 5) c[0] = 30, c[1] = 90, c[2] = 200 - x % 30;
      for (int k = 0; k < 3; ++k) {
        seed = seed * 1664525u + 1013904223u;
        row[3 * x + 2 - k] = std::uint8_t(std::clamp(c[k] + int(seed >> 26) - 32, 0, 255));
      }
    }
  }
}

inline std::unique_ptr<TPixelGraphic> NoisyPhoto(int w, int h) {
  auto image = std::make_unique<TPixelGraphic>();
  FillNoisyPhoto(*image, w, h);
  return image;
}

}  // namespace lumora::bench
