// Times the two halves of a conversion in one process: loading a picture (decoding
// into the pixel block) and saving it (the safe write: temporary file, fsync, rename).
//   time_phases IN OUT
// prints "load SECONDS" and "save SECONDS"; bench/compare_codecs.sh takes the medians.
#include <chrono>
#include <cstdio>
#include <exception>

#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  if (argc != 3) {
    std::fprintf(stderr, "usage: time_phases IN OUT\n");
    return 2;
  }
  try {
    lumora::TCodecSettings settings = lumora::CodecSettings();
    settings.PXMWriteBinary = true;
    lumora::TScopedCodecSettings scoped(settings);
    lumora::TPixelGraphic image;
    image.ReadWarningAction = lumora::pgwaIgnore;
    const auto start = Clock::now();
    image.LoadFromFile(argv[1]);
    const auto loaded = Clock::now();
    image.SaveToFile(argv[2]);
    const auto saved = Clock::now();
    std::printf("load %.4f\nsave %.4f\n", std::chrono::duration<double>(loaded - start).count(),
                std::chrono::duration<double>(saved - loaded).count());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
