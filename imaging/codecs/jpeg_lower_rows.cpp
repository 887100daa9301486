#include "imaging/codecs/jpeg_lower_rows.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"

namespace lumora {
namespace {

// Below this many output pixels the thread costs more than it saves.
constexpr std::int64_t kMinPixels = std::int64_t(2) << 20;

// True when a core would idle beside the reader: the process may run on two cores or
// more and the load of the last minute leaves one free. The helper adds the Huffman
// decoding of the upper part to the work, which only pays while a core would otherwise
// idle; on a machine whose cores are all busy it makes the decode slower (measured at a
// load of 16 on two cores: 1.4 times djpeg's time with the helper, 1.1 without). The
// tasks runnable at the moment are no guide: a niced background task counts as one
// though it leaves the core to us.
bool CoreToSpare() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int cores =
      sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : int(std::thread::hardware_concurrency());
  double load = 0;
  return cores >= 2 && (getloadavg(&load, 1) != 1 || load < double(cores));
}

class TImageRows : public TJpegRowTarget {
 public:
  explicit TImageRows(TPixelGraphic& image) : image_(image) {}
  void Room(int first, int count, JSAMPROW* rows) override {
    for (int i = 0; i < count; ++i) rows[i] = image_.ScanLine(first + i);
  }
  bool Filled(int, int) override { return true; }

 private:
  TPixelGraphic& image_;
};

}  // namespace

bool TJpegFileBytes::Take(TStream& stream, std::int64_t start, TJpegDecompressor& d) {
  if (d.source.fakeEnd) return false;
  const std::int64_t here = stream.Seek(0, SeekOrigin::Current);
  stream.Seek(start, SeekOrigin::Begin);
  const std::int64_t remaining = stream.Remaining();
  if (remaining <= 0) {
    stream.Seek(here, SeekOrigin::Begin);
    return false;
  }
  size_ = static_cast<std::size_t>(remaining);
  file_.reset(new std::uint8_t[size_]);
  if (stream.Read(file_.get(), size_) != size_) {
    stream.Seek(here, SeekOrigin::Begin);
    file_.reset();
    return false;
  }
  // The decompressor's next byte, behind what its buffer still holds.
  const std::size_t next = static_cast<std::size_t>(here - start) - d.cinfo.src->bytes_in_buffer;
  drained_ = std::make_unique<TMemoryStream>(file_.get(), size_);
  drained_->Seek(0, SeekOrigin::End);
  d.source.UseBytes(file_.get() + next, size_ - next, *drained_);
  return true;
}

int TJpegLowerRows::SplitRow(const jpeg_decompress_struct& main, std::int64_t fileBytes, bool onlyLarge) {
  const std::int64_t pixels = std::int64_t(main.output_width) * main.output_height;
  if ((onlyLarge && (pixels < kMinPixels || !CoreToSpare())) || pixels == 0 ||
      jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&main)) || main.output_width != main.image_width)
    return 0;
  // With H the share of the Huffman decoding in a whole decode, the upper part s costs
  // s, the lower part s H + (1 - s): even at s = 1 / (2 - H). H grows with the bytes per
  // pixel: measured 0.47 at 0.24 bytes (a smooth photo at quality 90), 0.6 at 0.48 (fine
  // detail and noise).
  const double bytesPerPixel = double(fileBytes) / double(pixels);
  const double huffman = std::clamp(0.3 + 0.62 * bytesPerPixel, 0.3, 0.9);
  const double share = 1.0 / (2.0 - huffman);
  // The lower part begins at an iMCU row, where skipping is exact.
  const int rowsPerIMCU = main.max_v_samp_factor * main.min_DCT_scaled_size;
  const int height = static_cast<int>(main.output_height);
  const int split = static_cast<int>(share * height) / rowsPerIMCU * rowsPerIMCU;
  return split >= rowsPerIMCU && split < height ? split : 0;
}

TJpegLowerRows::TJpegLowerRows(std::span<const std::uint8_t> file, const jpeg_decompress_struct& main, int first,
                               TPixelGraphic& image)
    : stream_(file.data(), file.size()),
      ownTarget_(std::make_unique<TImageRows>(image)),
      target_(*ownTarget_),
      first_(first),
      width_(main.output_width),
      height_(main.output_height),
      components_(main.output_components) {
  Start(file, main);
}

TJpegLowerRows::TJpegLowerRows(std::span<const std::uint8_t> file, const jpeg_decompress_struct& main, int first,
                               TJpegRowTarget& target)
    : stream_(file.data(), file.size()),
      target_(target),
      first_(first),
      width_(main.output_width),
      height_(main.output_height),
      components_(main.output_components) {
  Start(file, main);
}

void TJpegLowerRows::Start(std::span<const std::uint8_t> file, const jpeg_decompress_struct& main) {
  try {
    // Made here, on the reader's thread, with the reader's limits; a warning on the way
    // leaves the lower part to the reader.
    d_ = std::make_unique<TJpegDecompressor>(stream_, pgwaRaise);
    stream_.Seek(0, SeekOrigin::End);
    d_->source.UseBytes(file.data(), file.size(), stream_);
    d_->ReadHeader();
    jpeg_decompress_struct& c = d_->cinfo;
    c.scale_num = main.scale_num;
    c.scale_denom = main.scale_denom;
    c.dct_method = main.dct_method;
    c.out_color_space = main.out_color_space;
    c.quantize_colors = FALSE;
    c.dither_mode = JDITHER_NONE;
    c.two_pass_quantize = FALSE;
    c.do_fancy_upsampling = main.do_fancy_upsampling;
    c.do_block_smoothing = main.do_block_smoothing;
    thread_ = std::thread([this] { Run(); });
  } catch (const EPixelGraphic&) {
    d_.reset();
  } catch (const std::system_error&) {
    d_.reset();
  }
}

TJpegLowerRows::~TJpegLowerRows() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void TJpegLowerRows::Run() {
  jpeg_decompress_struct* c = &d_->cinfo;
  const int first = first_;
  bool ok = JpegGuarded(d_->err, [c, first] {
    jpeg_start_decompress(c);
    jpeg_skip_scanlines(c, JDIMENSION(first));
  });
  // The same output as the reader's decompressor, or nothing.
  ok = ok && c->output_scanline == JDIMENSION(first) && c->output_width == width_ && c->output_height == height_ &&
       c->output_components == components_;
  while (ok && !stop_.load(std::memory_order_relaxed) && c->output_scanline < c->output_height) {
    const int row = int(c->output_scanline);
    const int count = std::min(TJpegRowTarget::kJpegRowsPerCall, int(c->output_height) - row);
    JSAMPROW rows[TJpegRowTarget::kJpegRowsPerCall];
    target_.Room(row, count, rows);
    JDIMENSION got = 0;
    ok = JpegGuarded(d_->err, [c, &rows, count, &got] { got = jpeg_read_scanlines(c, rows, JDIMENSION(count)); }) &&
         got > 0 && target_.Filled(row, int(got));
    rowsDone_.store(static_cast<int>(c->output_scanline - JDIMENSION(first)), std::memory_order_relaxed);
  }
  ok = ok && !stop_ && JpegGuarded(d_->err, [c] { jpeg_finish_decompress(c); });
  if (!ok) jpeg_abort_decompress(c);
  ok_ = ok && c->err->num_warnings == 0;
}

bool TJpegLowerRows::Finish(std::int64_t& consumed) {
  if (!d_) return false;
  if (thread_.joinable()) thread_.join();
  consumed = stream_.Seek(0, SeekOrigin::Current);
  return ok_;
}

}  // namespace lumora
