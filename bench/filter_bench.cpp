// The filters on a 6-megapixel 24-bit picture: ApplyFilter on one core and on every
// core, and the literal per-pixel driver for the speed-up; also into indexed pictures,
// where the dithered store keeps the rows in order.
//   build/bench/filter_bench --benchmark_filter=...
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/conv_filter.h"
#include "imaging/processing/filter_registry.h"
#include "imaging/processing/parallel_rows.h"
#include "tests/support/filter_reference.h"

namespace lumora {
namespace {

// Built once on first call and kept for the whole run, so every filter case reads the same 3000 x
// 2000 gradient and no benchmark pays for filling it.
const TPixelGraphic& Picture() {
  static const std::unique_ptr<TPixelGraphic> picture = [] {
    auto p = std::make_unique<TPixelGraphic>();
    bench::FillGradientPicture(*p, 3000, 2000);
    return p;
  }();
  return *picture;
}

// `make` builds a new filter each time `Filter` starts, so each registered benchmark works on its
// own filter object.
struct TCase {
  const char* name;
  std::function<std::unique_ptr<TPGFilter>()> make;
};

// The name and values are copied into the lambda, and the registry lookup runs only when a
// benchmark starts, not while `kCases` is being built.
std::function<std::unique_ptr<TPGFilter>()> Named(const char* name, std::vector<double> values) {
  return [name, values] { return CreateFilter(*FindFilter(name), values); };
}

// The kernel has 5 at the centre, -1 at the four edge neighbours and 0 in the corners, and its
// weights sum to 1, so flat areas keep their value. `i % 3` is the column and `i / 3` the row, so
// i = 4 lands at (1, 1). The offsets of -1 centre the 3x3 window on the pixel.
std::unique_ptr<TPGFilter> SharpenKernel3x3() {
  auto f = std::make_unique<TConvFilter>();
  f->SetWidth(3);
  f->SetHeight(3);
  const int w[] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
  for (int i = 0; i < 9; ++i) f->SetKernel(i % 3, i / 3, w[i]);
  f->XOffset = f->YOffset = -1;
  return f;
}

// The order matters: the 8-bit registrations below pick entries 4 (HSVHue) and 10 (PresetSharpen)
// by index.
const TCase kCases[] = {
    {"RGB", Named("rgb", {10, -5, 20})},
    {"CMY", Named("cmy", {10, -5, 20})},
    {"YCbCr", Named("ycbcr", {10, -5, 20})},
    {"HLS", Named("hls", {30, 10, -10})},
    {"HSVHue", Named("hsv", {30, 0, 0})},
    {"BCG", Named("bcg", {10, 1.2, 0.8, 0})},
    {"BCGOnY", Named("bcg", {10, 1.2, 0.8, 1})},
    {"GrayScale", Named("grayscale", {1})},
    {"Negative", Named("negative", {})},
    {"Kernel3x3Sharpen", SharpenKernel3x3},
    {"PresetSharpen", Named("sharpen", {})},
    {"PresetSmooth7x7", Named("smooth", {})},
    {"PresetBlur5x5", Named("blur", {})},
    {"PresetBlur11x11", Named("blur", {5, 100})},
};

enum TRun { kFast, kLiteral };

// Argument: thread limit (1 = one core, 0 = every core). `destBits`: the destination's
// pixel format (3: 24-bit; 2: 8-bit with the 252-colour palette, dithered).
void Filter(benchmark::State& state, const TCase& c, TRun run, int destBits) {
  const TPixelGraphic& source = Picture();
  std::unique_ptr<TPGFilter> filter = c.make();
  SetTransformThreadLimit(int(state.range(0)));
  TPixelGraphic dest;
  // The destination is allocated before the timed loop, so only the filtering is measured. For
  // `destBits` 2 it also gets the palette that the dithered store maps into.
  dest.Allocate(source.Width(), source.Height(), destBits);
  if (destBits != 3) dest.SetPaletteIdent(pSpecial252);
  for (auto _ : state) {
    if (run == kFast) dest.ApplyFilter(*filter, source);
    else reference::ApplyFilter(dest, *filter, source);
    benchmark::DoNotOptimize(dest.PixelBlock());
  }
  SetTransformThreadLimit(0);
  // With kIsIterationInvariantRate the value is multiplied by the iterations and divided by the
  // elapsed time. That gives megapixels per second from the 6 MP counted per pass.
  state.counters["Mpix/s"] = benchmark::Counter(double(source.Width()) * source.Height() * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// Registration happens during static initialisation, before the benchmark main lists the
// benchmarks. Literal runs take a single iteration on one thread because they are slow.
const bool kRegistered = [] {
  for (const TCase& c : kCases) {
    const std::string name = c.name;
    benchmark::RegisterBenchmark(("Fast" + name).c_str(), Filter, c, kFast, 3)
        ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Literal" + name).c_str(), Filter, c, kLiteral, 3)
        ->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  // Only these two cases are also run into the dithered 8-bit palette picture, as for example
  // FastHSVHueInto8BitDithered, and only on one thread.
  for (const TCase* c : {&kCases[4], &kCases[10]}) {
    const std::string name = std::string(c->name) + "Into8BitDithered";
    benchmark::RegisterBenchmark(("Fast" + name).c_str(), Filter, *c, kFast, 2)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Literal" + name).c_str(), Filter, *c, kLiteral, 2)
        ->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace lumora
