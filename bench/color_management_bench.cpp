// Colour management of a 24-megapixel picture (6000 x 4000) from a wide-gamut profile to
// sRGB, perceptual intent: ours on two threads against `vips icc_transform` in the same
// run. vips reads and writes its own uncompressed format (.v); its time for the same
// file through `vips copy` is taken off, so both sides count the conversion alone.
// Files go to /tmp/lumora-color-bench. Without vips the peer is left out with a line.
// BM_LcmsOwnChain times lcms2's own transform of the same pixels, what ours replaces.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/core/color_management.h"
#include "imaging/core/pixel_graphic.h"
#include "tests/support/run_program.h"

using namespace lumora;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
const fs::path kDir = "/tmp/lumora-color-bench";

std::vector<std::uint8_t> WideGamutProfile() {
  const cmsCIExyY white{0.3457, 0.3585, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

void Fill(TPixelGraphic& picture) {
  picture.Allocate(kWidth, kHeight, 3);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      row[3 * x] = std::uint8_t(x * 255 / kWidth);
      row[3 * x + 1] = std::uint8_t(y * 255 / kHeight);
      row[3 * x + 2] = std::uint8_t((x ^ y) & 255);
    }
  }
}

// The picture as a binary PPM and then as vips's own file, the profile beside it.
bool PeerFiles() {
  static const bool made = [] {
    fs::create_directories(kDir);
    const std::vector<std::uint8_t> profile = WideGamutProfile();
    std::ofstream((kDir / "wide.icc").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));
    TPixelGraphic picture;
    Fill(picture);
    std::ofstream ppm((kDir / "in.ppm").string(), std::ios::binary);
    ppm << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    std::vector<char> rgb(std::size_t(kWidth) * 3);
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* row = picture.ScanLine(y);
      for (int x = 0; x < kWidth; ++x) {
        rgb[3 * x] = char(row[3 * x + 2]), rgb[3 * x + 1] = char(row[3 * x + 1]), rgb[3 * x + 2] = char(row[3 * x]);
      }
      ppm.write(rgb.data(), std::streamsize(rgb.size()));
    }
    ppm.close();
    return test::HaveProgram("vips") &&
           test::RunProgram({"vips", "copy", (kDir / "in.ppm").string(), (kDir / "in.v").string()}).has_value();
  }();
  return made;
}

double Seconds(const std::vector<std::string>& argv) {
  const auto start = std::chrono::steady_clock::now();
  if (!test::RunProgram(argv)) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// vips's conversion time: icc_transform less a plain copy of the same file.
double PeerSeconds() {
  const std::string in = (kDir / "in.v").string(), out = (kDir / "out.v").string();
  const double convert = Seconds({"vips", "icc_transform", in, out, "srgb", "--input-profile",
                                  (kDir / "wide.icc").string(), "--intent", "perceptual"});
  const double copy = Seconds({"vips", "copy", in, out});
  return convert < 0 || copy < 0 ? -1 : convert - copy;
}

void BM_Ours(benchmark::State& state) {
  const std::vector<std::uint8_t> profile = WideGamutProfile();
  TPixelGraphic picture;
  Fill(picture);
  SetColorManagementThreads(int(state.range(0)));
  ConvertPictureColors(picture, profile);  // the transform made once, as for every later picture
  for (auto _ : state) benchmark::DoNotOptimize(ConvertPictureColors(picture, profile));
  SetColorManagementThreads(0);
  state.counters["MP"] = kWidth * double(kHeight) / 1e6;
}

// lcms2's own 8-bit transform (its default context: unpacking, 16-bit evaluation and
// packing pixel by pixel) on one thread, for the gain of our tables in the same run.
void BM_LcmsOwnChain(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = WideGamutProfile();
  cmsHPROFILE source = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
  cmsHPROFILE target = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      cmsCreateTransform(source, TYPE_BGR_8, target, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  cmsCloseProfile(source);
  cmsCloseProfile(target);
  TPixelGraphic picture;
  Fill(picture);
  for (auto _ : state)
    for (int y = 0; y < kHeight; ++y) cmsDoTransform(transform, picture.ScanLine(y), picture.ScanLine(y), kWidth);
  cmsDeleteTransform(transform);
}

// Ours (two threads) and the peer in turn, each iteration one of each, so that a change
// in the load of the machine falls on both alike; `ratio` is our time over the peer's.
void BM_Paired(benchmark::State& state) {
  if (!PeerFiles()) {
    state.SkipWithError("vips not installed (libvips-tools: scripts/install-deps.sh --bench)");
    return;
  }
  const std::vector<std::uint8_t> profile = WideGamutProfile();
  TPixelGraphic picture;
  Fill(picture);
  ConvertPictureColors(picture, profile);
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ConvertPictureColors(picture, profile);
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double p = PeerSeconds();
    if (p < 0) {
      state.SkipWithError("vips failed");
      return;
    }
    peer += p;
  }
  state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
  state.counters["vips_ms"] = 1000 * peer / double(state.iterations());
  state.counters["ratio"] = ours / peer;
}

}  // namespace

BENCHMARK(BM_Ours)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_LcmsOwnChain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Paired)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
