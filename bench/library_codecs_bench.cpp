// Decoding a 6000 x 4000 photo-like picture as WebP, AVIF, HEIF, JPEG XL and LZW TIFF
// with our readers (from memory, both cores where the library can), against the
// reference command-line decoders on the same files in the same run:
//   dwebp -mt (decode only), avifdec -j 2 (to an uncompressed PNG in /dev/shm),
//   heif-convert (to Y4M: no colour conversion, so the peer does less than we do),
//   djxl --num_threads=2 (decode only), tiffcp -c none (reads LZW, writes to /dev/shm).
// BM_Paired runs ours and the peer in turn and reports the ratio of their times, the
// figure to read on a machine whose load changes.
// The peers' times include starting the process and reading the file (a few ms). The
// encoded files are made once with the formats' own encoders and kept in
// /tmp/lumora-codec-bench. A peer that is not installed is left out with a line.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "tests/support/registered_formats.h"
#include "tests/support/run_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000, kHeight = 4000;

bool Run(const std::vector<std::string>& argv) { return test::RunProgram(argv).has_value(); }
bool Have(const std::string& program) { return test::HaveProgram(program); }

fs::path WorkDir() {
  const fs::path dir = "/tmp/lumora-codec-bench";
  fs::create_directories(dir);
  return dir;
}

// The source picture as PNG, written once.
std::string SourcePng() {
  const fs::path png = WorkDir() / "photo.png";
  if (!fs::exists(png)) {
    TPixelGraphic picture;
    bench::FillPhotoPicture(picture, kWidth, kHeight);
    picture.SaveToFile(png.string());
  }
  return png.string();
}

struct TFormat {
  const char* extension;                    // of the encoded file and our reader
  std::vector<std::string> encode;          // "{in}", "{out}"
  std::vector<std::string> peer;            // "{out}": the encoded file
};

const std::map<std::string, TFormat>& Formats() {
  static const std::map<std::string, TFormat> formats = {
      {"webp", {"webp", {"cwebp", "-quiet", "-q", "80", "-mt", "{in}", "-o", "{out}"}, {"dwebp", "-mt", "{out}"}}},
      {"avif",
       {"avif",
        {"avifenc", "-j", "2", "-s", "8", "{in}", "{out}"},
        {"avifdec", "-j", "2", "--png-compress", "0", "{out}", "/dev/shm/lumora-bench-peer.png"}}},
      {"heic",
       {"heic", {"heif-enc", "-q", "80", "{in}", "-o", "{out}"},
        {"heif-convert", "--quiet", "{out}", "/dev/shm/lumora-bench-peer.y4m"}}},
      {"jxl", {"jxl", {"cjxl", "-q", "80", "-e", "3", "{in}", "{out}"}, {"djxl", "{out}", "--num_threads=2"}}},
      {"tif-lzw",
       {"tif",
        {"tiffcp", "-c", "lzw", "{in}", "{out}"},
        {"tiffcp", "-c", "none", "{out}", "/dev/shm/lumora-bench-peer.tif"}}},
  };
  return formats;
}

std::vector<std::string> Substituted(std::vector<std::string> argv, const std::string& in, const std::string& out) {
  for (std::string& a : argv) {
    if (a == "{in}") a = in;
    if (a == "{out}") a = out;
  }
  return argv;
}

// The encoded file of a format, made once; empty when its encoder is missing or fails.
std::string EncodedFile(const std::string& name) {
  static std::map<std::string, std::string> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  const TFormat& f = Formats().at(name);
  const fs::path out = WorkDir() / ("photo-" + name + "." + f.extension);
  std::string input = SourcePng();
  if (name == "tif-lzw") {
    // tiffcp reads TIFF: the uncompressed picture first.
    const fs::path plain = WorkDir() / "photo.tif";
    if (!fs::exists(plain)) {
      TPixelGraphic picture;
      picture.LoadFromFile(input);
      picture.SaveToFile(plain.string());
    }
    input = plain.string();
  }
  if (!fs::exists(out) && !(Have(f.encode[0]) && Run(Substituted(f.encode, input, out.string())))) {
    std::fprintf(stderr, "%s: cannot make the file (is %s installed?)\n", name.c_str(), f.encode[0].c_str());
    return made[name] = "";
  }
  return made[name] = out.string();
}

void BM_Ours(benchmark::State& state, const char* name) {
  const std::string file = EncodedFile(name);
  if (file.empty()) {
    state.SkipWithError("no encoded file");
    return;
  }
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  TFileFormatReader& reader = test::ReaderFor(Formats().at(name).extension);
  for (auto _ : state) {
    TMemoryStream stream(bytes.data(), bytes.size());
    TPixelGraphic image;
    reader.ReadImage(stream, image, 0);
    benchmark::DoNotOptimize(image.PixelBlock());
  }
  state.counters["MP"] = kWidth * double(kHeight) / 1e6;
  state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

void BM_Peer(benchmark::State& state, const char* name) {
  const std::string file = EncodedFile(name);
  const std::vector<std::string> argv = Substituted(Formats().at(name).peer, "", file);
  if (file.empty() || !Have(argv[0])) {
    state.SkipWithError("peer not installed");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!Run(argv)) {
      state.SkipWithError("peer failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// Ours and the peer in turn, each iteration one of each, so that a change in the load
// of the machine falls on both alike; `ratio` is our total time over the peer's.
void BM_Paired(benchmark::State& state, const char* name) {
  const std::string file = EncodedFile(name);
  const std::vector<std::string> argv = Substituted(Formats().at(name).peer, "", file);
  if (file.empty() || !Have(argv[0])) {
    state.SkipWithError("no encoded file or peer not installed");
    return;
  }
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  TFileFormatReader& reader = test::ReaderFor(Formats().at(name).extension);
  using Clock = std::chrono::steady_clock;
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      TMemoryStream stream(bytes.data(), bytes.size());
      TPixelGraphic image;
      reader.ReadImage(stream, image, 0);
      benchmark::DoNotOptimize(image.PixelBlock());
    }
    const auto between = Clock::now();
    if (!Run(argv)) {
      state.SkipWithError("peer failed");
      return;
    }
    ours += std::chrono::duration<double>(between - start).count();
    peer += std::chrono::duration<double>(Clock::now() - between).count();
  }
  state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
  state.counters["peer_ms"] = 1000 * peer / double(state.iterations());
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}

#define LUMORA_CODEC_BENCH(name)                                                                      \
  BENCHMARK_CAPTURE(BM_Ours, name, #name)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2); \
  BENCHMARK_CAPTURE(BM_Peer, name, #name)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2)

LUMORA_CODEC_BENCH(webp);
LUMORA_CODEC_BENCH(avif);
LUMORA_CODEC_BENCH(heic);
LUMORA_CODEC_BENCH(jxl);
BENCHMARK_CAPTURE(BM_Ours, tif_lzw, "tif-lzw")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_Peer, tif_lzw, "tif-lzw")->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_Paired, webp, "webp")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Paired, avif, "avif")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Paired, heic, "heic")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Paired, jxl, "jxl")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Paired, tif_lzw, "tif-lzw")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace lumora
