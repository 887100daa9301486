// The upright load of a 12-megapixel camera JPEG against the plain decode of the same
// file in the same run: what reading the EXIF orientation costs (orientation 1), and
// what the quarter turn (6) and the half turn in place (3) add. Process CPU time, so
// the threads of the turn count too.
//   build/bench/upright_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_pictures.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/upright_load.h"
#include "tests/formats/exif_block_builder.h"
#include "tests/support/test_files.h"

namespace lumora {
namespace {

// The JPEG of a 4000 x 3000 noisy photo with an Exif segment holding `orientation`, written
// once per orientation into a folder that lives for the run.
const std::string& CameraFile(int orientation) {
  static test::TTempDir dir;
  static std::string files[9];
  std::string& path = files[orientation];
  if (!path.empty()) return path;
  const std::string plain = dir.file("plain.jpg");
  if (!std::filesystem::exists(plain)) {
    TPixelGraphic picture;
    bench::FillNoisyPhoto(picture, 4000, 3000);  // about as much detail as a camera picture
    picture.SaveToFile(plain);
  }
  const std::vector<std::uint8_t> bytes = test::ReadFileBytes(plain);
  const test::Bytes block = test::BuildBlock(
      exif::TByteOrder::Intel, {{test::Numbers(exif::kTagOrientation, exif::kShort, {std::uint32_t(orientation)})}});
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 2);
  test::AppendSegment(out, 0xE1, test::ExifSegmentData(block));
  out.insert(out.end(), bytes.begin() + 2, bytes.end());
  path = dir.file("camera" + std::to_string(orientation) + ".jpg");
  test::WriteFileBytes(path, out);
  return path;
}

void PlainDecode(benchmark::State& state) {
  const std::string& path = CameraFile(6);
  for (auto _ : state) {
    TPixelGraphic picture;
    picture.LoadFromFile(path);
    benchmark::DoNotOptimize(picture.PixelBlock());
  }
}

void UprightLoad(benchmark::State& state) {
  const std::string& path = CameraFile(int(state.range(0)));
  for (auto _ : state) {
    TPixelGraphic picture;
    LoadPicture(picture, path);
    benchmark::DoNotOptimize(picture.PixelBlock());
  }
}

BENCHMARK(PlainDecode)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2);
// Argument: the orientation in the file.
BENCHMARK(UprightLoad)->Arg(1)->Arg(3)->Arg(6)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace lumora
