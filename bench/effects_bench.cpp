// The Gaussian blur, swirl, fisheye and emboss on a 1.5-megapixel 24-bit picture: the
// library on one core and on every core against the literal per-pixel references of
// tests/support (items per second are pixels); and the blur alone on 24 megapixels.
//   build/bench/effects_bench --benchmark_filter=...
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "bench/bench_pictures.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/fast_bmp.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/pixel_effects.h"
#include "tests/support/effects_reference.h"

namespace lumora {
namespace {

// One picture for both sides, so caches favour neither (the literal blur takes seconds);
// the 6000x4000 one is the picture compare_tools.sh gives the other programs, for the
// blur alone (without reading and writing the file) next to `vips gaussblur` between .v
// files.
template <int W, int H>
const TPixelGraphic& Picture() {
  static const std::unique_ptr<TPixelGraphic> picture = [] {
    auto p = std::make_unique<TPixelGraphic>();
    bench::FillGradientPicture(*p, W, H);
    return p;
  }();
  return *picture;
}

enum TRun { kFast, kLiteral };

void Run(benchmark::State& state, TRun run, const std::function<void(TPixelGraphic&, TPixelGraphic&)>& fast,
         const std::function<void(TPixelGraphic&, TPixelGraphic&)>& literal,
         const TPixelGraphic& source = Picture<1500, 1000>()) {
  SetTransformThreadLimit(int(state.range(0)));
  TPixelGraphic work, dest;
  dest.Assign(&source);
  for (auto _ : state) {
    state.PauseTiming();
    work.Assign(&source);
    state.ResumeTiming();
    if (run == kFast) fast(work, dest);
    else literal(work, dest);
    benchmark::DoNotOptimize(dest.PixelBlock());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(source.Width()) * source.Height());
  SetTransformThreadLimit(0);
}

void Gaussian(benchmark::State& state, TRun run, double sigma) {
  Run(
      state, run, [&](TPixelGraphic& w, TPixelGraphic&) { GaussianBlur(w, sigma); },
      [&](TPixelGraphic& w, TPixelGraphic&) { reference::GaussianBlur(w, sigma); });
}

void SwirlEffect(benchmark::State& state, TRun run) {
  Run(
      state, run,
      [](TPixelGraphic& w, TPixelGraphic& d) {
        TFastBMP from(w), to(d);
        Swirl(from, to, 100);
      },
      [](TPixelGraphic& w, TPixelGraphic& d) { reference::Swirl(w, d, 100); });
}

void FisheyeEffect(benchmark::State& state, TRun run) {
  Run(
      state, run,
      [](TPixelGraphic& w, TPixelGraphic& d) {
        TFastBMP from(w), to(d);
        Fisheye(from, to, 1.0f);
      },
      [](TPixelGraphic& w, TPixelGraphic& d) { reference::Fisheye(w, d, 1.0f); });
}

void EmbossEffect(benchmark::State& state, TRun run) {
  Run(
      state, run,
      [](TPixelGraphic& w, TPixelGraphic&) {
        TFastBMP buffer(w);
        Emboss(buffer);
      },
      [](TPixelGraphic& w, TPixelGraphic&) { reference::Emboss(w); });
}

void GaussianBig(benchmark::State& state) {
  Run(
      state, kFast, [](TPixelGraphic& w, TPixelGraphic&) { GaussianBlur(w, 3); }, {}, Picture<6000, 4000>());
}

// Argument: thread limit (1 = one core, 0 = every core).
BENCHMARK(GaussianBig)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Gaussian, Sigma3, kFast, 3.0)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Gaussian, Sigma3Literal, kLiteral, 3.0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Gaussian, Sigma10, kFast, 10.0)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Gaussian, Sigma10Literal, kLiteral, 10.0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SwirlEffect, Fast, kFast)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SwirlEffect, Literal, kLiteral)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FisheyeEffect, Fast, kFast)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FisheyeEffect, Literal, kLiteral)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EmbossEffect, Fast, kFast)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EmbossEffect, Literal, kLiteral)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumora
