// Times the halves of a conversion in one process: loading a picture (decoding into the
// pixel block) and saving it (the safe write: temporary file, fsync, rename); and, apart,
// the same encoding written straight into OUT.plain (no temporary file, no fsync, no
// rename), so that the safe write's own cost is the difference.
//   time_phases IN OUT [--reference]
// prints "load SECONDS CPU MAIN", "write SECONDS CPU MAIN" and "save SECONDS CPU MAIN":
// the wall time, the CPU time of all threads (user and system) and that of the calling
// thread of each; bench/compare_codecs.sh takes the medians. On a machine busy with other work the wall
// time says little; on an idle one a half takes about the larger of MAIN and CPU - MAIN
// (the helper threads run beside the calling one).
// A JPEG file is also converted straight into a PPM file the streamed way: "stream" into
// OUT.streamed, "stream-save" through the safe write into OUT, as lumora-cli convert does.
// With --reference a PNG or JPEG file is read the way the reader's tests take as the
// reference (libpng reading every row; one thread), so that instruction counts of the
// two ways can be compared: valgrind --tool=callgrind time_phases IN OUT [--reference].
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "imaging/codecs/jpeg_codec.h"
#include "imaging/codecs/jpeg_to_ppm.h"
#include "imaging/codecs/png_codec.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"
#include "imaging/processing/streamed_conversion.h"

namespace {

// CPU seconds of the whole process so far, every thread, user and system.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds of the calling thread so far.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const bool reference = argc == 4 && std::strcmp(argv[3], "--reference") == 0;
  if (argc != 3 && !reference) {
    std::fprintf(stderr, "usage: time_phases IN OUT [--reference]\n");
    return 2;
  }
  try {
    lumora::TCodecSettings settings = lumora::CodecSettings();
    settings.PXMWriteBinary = true;
    lumora::TScopedCodecSettings scoped(settings);
    lumora::TPixelGraphic image;
    image.ReadWarningAction = lumora::pgwaIgnore;
    const std::string in = argv[1];
    const std::string extension = in.substr(in.find_last_of('.') + 1);
    // A phase's wall time, CPU time of all threads and of the calling thread since the marks.
    auto print = [](const char* phase, Clock::time_point since, double cpuSince, double mainSince) {
      std::printf("%s %.4f %.4f %.4f\n", phase, std::chrono::duration<double>(Clock::now() - since).count(),
                  CpuSeconds() - cpuSince, ThreadCpuSeconds() - mainSince);
    };
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds(), mainStart = ThreadCpuSeconds();
    if (reference && extension == "png") {
      lumora::TFileStream stream(in, lumora::TFileStream::OpenRead);
      lumora::ReadPngImage(stream, image, lumora::TPngRowReading::kLibpngOnly);
    } else if (reference && (extension == "jpg" || extension == "jpeg")) {
      lumora::TFileStream stream(in, lumora::TFileStream::OpenRead);
      lumora::ReadJpegImage(stream, image, lumora::TJpegRowReading::kOneThread);
    } else {
      image.LoadFromFile(in);
    }
    print("load", start, cpuStart, mainStart);
    const std::string out = argv[2];
    {
      const auto writeStart = Clock::now();
      const double cpuWrite = CpuSeconds(), mainWrite = ThreadCpuSeconds();
      lumora::TFileStream plain(out + ".plain", lumora::TFileStream::Create);
      image.SaveToStreamEx(plain, out.substr(out.find_last_of('.') + 1));
      plain.Close();
      print("write", writeStart, cpuWrite, mainWrite);
    }
    const auto saveStart = Clock::now();
    const double cpuSave = CpuSeconds(), mainSave = ThreadCpuSeconds();
    image.SaveToFile(out);
    print("save", saveStart, cpuSave, mainSave);
    if (!reference && (extension == "jpg" || extension == "jpeg")) {
      {
        const auto streamStart = Clock::now();
        const double cpuStream = CpuSeconds(), mainStream = ThreadCpuSeconds();
        lumora::TFileStream source(in, lumora::TFileStream::OpenRead);
        lumora::TJpegToPpm conversion(source, lumora::pgwaIgnore);
        if (!conversion.Streamable()) return 0;
        lumora::TFileStream plain(out + ".streamed", lumora::TFileStream::Create);
        conversion.Write(plain);
        plain.Close();
        print("stream", streamStart, cpuStream, mainStream);
      }
      const auto streamStart = Clock::now();
      const double cpuStream = CpuSeconds(), mainStream = ThreadCpuSeconds();
      lumora::ConvertStreamed(in, out, {.Upright = true, .Warnings = lumora::pgwaIgnore});
      print("stream-save", streamStart, cpuStream, mainStream);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
