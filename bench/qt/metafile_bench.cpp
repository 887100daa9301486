// Rendering corpus metafiles with our record player at 2000 pixels wide, beside libwmf's
// wmf2gd rendering the same WMF at the same width (a whole process per run, so its time
// includes start-up) when it is installed.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <string>

#include "imaging/codecs/metafile_format.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"
#include "tests/support/test_files.h"
#include "imaging/widgets/metafile_player.h"

namespace {

// Corpus files are looked up relative to the test source directory; a file that cannot be read
// skips its benchmark.
const std::string kCorpus = (lumora::test::SourceDir() / "../shared/corpus/").string();

void RenderAt2000(benchmark::State& state, const std::string& file, lumora::TMetafileKind kind) {
  using namespace lumora;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadWholeFile(kCorpus + file);
  } catch (const std::exception&) {
    state.SkipWithError("corpus file missing");
    return;
  }
  // The metafile is parsed once, outside the timed loop, so each iteration times only allocating,
  // clearing and playing the records.
  const TMetafile mf = ParseMetafile(bytes, kind, TCodecError::Of<EPGMetafileReader>(""));
  // Keeps the metafile's aspect ratio at 2000 pixels wide: a 1000 x 500 pixel metafile gives 2000
  // * 500 / 1000 = 1000 rows, and a very wide one still gets at least one row.
  const int height = std::max(1, int(2000.0 * mf.heightPx / mf.widthPx));
  for (auto _ : state) {
    TPixelGraphic image;
    image.Allocate(2000, height, 3);
    // The canvas is filled white before each play, so every iteration draws onto the same
    // background.
    image.SetFillColor(0x00FFFFFF);
    image.Clear();
    PlayMetafile(mf, image);
    benchmark::DoNotOptimize(image.ScanLine(0));
  }
}

void BM_PlayFulltestWmf(benchmark::State& state) { RenderAt2000(state, "wmf/libwmf-examples/fulltest.wmf", lumora::TMetafileKind::WMF); }
void BM_PlayLargestEmf(benchmark::State& state) { RenderAt2000(state, "emf/libemf2svg/emf/test-002.emf", lumora::TMetafileKind::EMF); }

void BM_Wmf2gdFulltest(benchmark::State& state) {
  // `command -v` exits with 0 only when the shell finds wmf2gd on its path.
  if (std::system("command -v wmf2gd >/dev/null") != 0) {
    state.SkipWithError("wmf2gd not installed (install-deps.sh --bench)");
    return;
  }
  const std::string command = "wmf2gd -t png --maxwidth=2000 --maxheight=2000 -o /tmp/lumora_wmf2gd_bench.png " +
                              kCorpus + "wmf/libwmf-examples/fulltest.wmf >/dev/null 2>&1";
  // Each iteration starts a whole wmf2gd process, so its time includes start-up; its output goes
  // to a file in /tmp and its messages are discarded.
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}

BENCHMARK(BM_PlayFulltestWmf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayLargestEmf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wmf2gdFulltest)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The QGuiApplication exists before any benchmark runs and lasts until main returns.
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
