// JPEG and PNG decoding into a TPixelGraphic against plain libjpeg-turbo / libpng loops
// into a buffer, the reduced preview decode, and encoding.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "imaging/core/codec_settings.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "tests/support/registered_formats.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using lumora::TPixelGraphic;

using lumora::test::ReaderFor;
using lumora::test::WriterFor;

// A photo-like picture: smooth gradients with texture, so the codecs do realistic work.
void FillPhoto(TPixelGraphic& image) {
  // The generator starts from a fixed seed, so every run encodes the same pixels and gets the same
  // file sizes. `(r >> 16) & 15` minus 8 gives noise from -8 to 7.
  unsigned r = 12345;
  for (int y = 0; y < image.Height(); ++y) {
    std::uint8_t* row = image.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x) {
      r = r * 1103515245u + 12345u;
      const int noise = int((r >> 16) & 15) - 8;
      // The clamp keeps gradient plus noise within a byte, so a gradient of 0 with noise of -8
      // stores 0 rather than wrapping to 248.
      row[3 * x] = std::uint8_t(std::clamp((x / 24 + y / 16) % 256 + noise, 0, 255));
      row[3 * x + 1] = std::uint8_t(std::clamp((x / 16) % 256 + noise, 0, 255));
      row[3 * x + 2] = std::uint8_t(std::clamp((y / 12 + (x * y) / 40000) % 256 + noise, 0, 255));
    }
  }
}

// The file is encoded once on first use at quality 90, set through a scoped settings object around
// the write, and every JPEG benchmark then shares it. The first caller pays for the encode before
// its timed loop begins.
const Bytes& Jpeg24MP() {
  static const Bytes file = [] {
    TPixelGraphic image;
    image.Allocate(6000, 4000, 3);
    FillPhoto(image);
    lumora::TCodecSettings settings = lumora::CodecSettings();
    settings.JPEGQuality = 90;
    lumora::TScopedCodecSettings scoped(settings);
    lumora::TMemoryStream out;
    WriterFor("jpg").WriteImage(out, image);
    return out.TakeBytes();
  }();
  return file;
}

// Without alpha the library's own PNG writer is used. The 3-channel picture cannot carry alpha, so
// for RGBA the file is written directly with libpng, with a synthetic alpha channel.
Bytes WritePngRaw(int width, int height, bool alpha) {
  TPixelGraphic image;
  image.Allocate(width, height, 3);
  FillPhoto(image);
  if (!alpha) {
    lumora::TMemoryStream out;
    WriterFor("png").WriteImage(out, image);
    return out.TakeBytes();
  }
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Any libpng error jumps back here and aborts, because a partial file would make every later
  // decode meaningless.
  if (setjmp(png_jmpbuf(png))) std::abort();
  // The write callback appends each chunk to `out`. The flush callback is null.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(std::size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = image.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      // Scan lines hold blue, green, red in that order, so the bytes are swapped into the RGBA
      // order that PNG stores.
      row[4 * x] = src[3 * x + 2];
      row[4 * x + 1] = src[3 * x + 1];
      row[4 * x + 2] = src[3 * x];
      // An alpha ramp that changes per pixel keeps the decoder's compositing path busy on every
      // pixel, with no uniform areas.
      row[4 * x + 3] = std::uint8_t((x + y) % 256);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Both 12 MP files are built once on first use and shared between the decode and encode
// benchmarks.
const Bytes& PngRgb12MP() {
  static const Bytes file = WritePngRaw(4000, 3000, false);
  return file;
}
const Bytes& PngRgba12MP() {
  static const Bytes file = WritePngRaw(4000, 3000, true);
  return file;
}

// ---- JPEG ----

void BM_JpegDecodeIntoPixelGraphic(benchmark::State& state) {
  const Bytes& file = Jpeg24MP();
  for (auto _ : state) {
    // The stream and the picture are created inside the loop, so the allocation of each new pixel
    // block counts in the time, as in a real load.
    lumora::TMemoryStream stream(file.data(), file.size());
    TPixelGraphic image;
    ReaderFor("jpg").ReadImage(stream, image, 0);
    benchmark::DoNotOptimize(image.PixelBlock());
  }
  state.SetLabel(std::to_string(file.size() / 1024) + " KiB");
}
BENCHMARK(BM_JpegDecodeIntoPixelGraphic)->Unit(benchmark::kMillisecond)->MinTime(3);

// The plain libjpeg-turbo loop: the same output format into a buffer allocated per
// decode, as many rows per call as libjpeg offers. `zeroed` clears the buffer first, as
// the pixel image does with every new block. `reused` decodes into one buffer kept
// between decodes, whose pages are already mapped: the cost of the decoding alone.
enum class TBuffer { kNew, kNewZeroed, kReused };

void JpegDecodeRaw(benchmark::State& state, TBuffer buffer) {
  const Bytes& file = Jpeg24MP();
  std::unique_ptr<std::uint8_t[]> kept;
  for (auto _ : state) {
    // The struct is value-initialised and built anew for each decode, so setup and teardown count
    // as they do for the library's reader.
    jpeg_decompress_struct d{};
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d, TRUE);
    // This libjpeg-turbo colour space writes BGR directly, the layout the pixel picture uses, so
    // no swap pass is needed afterwards.
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    // Rows are padded to a multiple of 4 bytes. 6000 x 3 = 18000 needs no padding, but a width of
    // 750 would give 2250, rounded up to 2252.
    const std::size_t stride = (std::size_t(d.output_width) * 3 + 3) & ~std::size_t(3);
    const std::size_t size = stride * d.output_height;
    // `kept` is allocated and zeroed on the first pass whatever the mode, but it is only written
    // into when the mode is kReused.
    if (!kept) kept.reset(new std::uint8_t[size]());
    std::unique_ptr<std::uint8_t[]> fresh(buffer == TBuffer::kReused    ? nullptr
                                          : buffer == TBuffer::kNewZeroed ? new std::uint8_t[size]()
                                                                          : new std::uint8_t[size]);
    std::uint8_t* pixels = fresh ? fresh.get() : kept.get();
    while (d.output_scanline < d.output_height) {
      JSAMPROW rows[4];
      // Four row pointers are offered per call. Pointers past the end repeat the last row, so at
      // scanline 3998 they are rows 3998, 3999, 3999 and 3999. The loop relies on
      // `output_scanline` advancing by the number of rows actually written.
      for (int i = 0; i < 4; ++i) rows[i] = pixels + stride * std::min(d.output_scanline + i, d.output_height - 1);
      jpeg_read_scanlines(&d, rows, 4);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels);
  }
}
void BM_JpegDecodeRawLibjpeg(benchmark::State& state) { JpegDecodeRaw(state, TBuffer::kNew); }
void BM_JpegDecodeRawLibjpegZeroedBuffer(benchmark::State& state) { JpegDecodeRaw(state, TBuffer::kNewZeroed); }
void BM_JpegDecodeRawLibjpegReusedBuffer(benchmark::State& state) { JpegDecodeRaw(state, TBuffer::kReused); }
BENCHMARK(BM_JpegDecodeRawLibjpeg)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_JpegDecodeRawLibjpegZeroedBuffer)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_JpegDecodeRawLibjpegReusedBuffer)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_JpegPreviewLoadEighth(benchmark::State& state) {
  const Bytes& file = Jpeg24MP();
  for (auto _ : state) {
    lumora::TMemoryStream stream(file.data(), file.size());
    TPixelGraphic image;
    image.PreviewLoad = true;
    // 6000 / 8 = 750 is the smallest JPEG scale that still covers 368 pixels, so the decoder
    // should choose 1/8.
    image.PreviewWidth = 368;  // a preview pane; 6000/8 = 750 still covers it
    image.PreviewHeight = 340;
    ReaderFor("jpg").ReadImage(stream, image, 0);
    // A width other than 750 means the reduced decode was not taken, and the run is then reported
    // as an error rather than timed.
    if (image.Width() != 750) state.SkipWithError("not decoded at 1/8");
    benchmark::DoNotOptimize(image.PixelBlock());
  }
}
BENCHMARK(BM_JpegPreviewLoadEighth)->Unit(benchmark::kMillisecond);

void BM_JpegEncodeQuality90(benchmark::State& state) {
  TPixelGraphic image;
  lumora::TMemoryStream in(Jpeg24MP().data(), Jpeg24MP().size());
  // The picture is decoded once outside the loop, so only encoding at quality 90 is timed.
  ReaderFor("jpg").ReadImage(in, image, 0);
  lumora::TCodecSettings settings = lumora::CodecSettings();
  settings.JPEGQuality = 90;
  lumora::TScopedCodecSettings scoped(settings);
  for (auto _ : state) {
    lumora::TMemoryStream out;
    WriterFor("jpg").WriteImage(out, image);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_JpegEncodeQuality90)->Unit(benchmark::kMillisecond);

// ---- PNG ----

void PngDecodeIntoPixelGraphic(benchmark::State& state, const Bytes& file) {
  for (auto _ : state) {
    lumora::TMemoryStream stream(file.data(), file.size());
    TPixelGraphic image;
    ReaderFor("png").ReadImage(stream, image, 0);
    benchmark::DoNotOptimize(image.PixelBlock());
  }
  state.SetLabel(std::to_string(file.size() / 1024) + " KiB");
}

// The plain libpng loop: same transformations (BGR, alpha composited by libpng onto
// black) into a buffer allocated per decode, or one kept between decodes.
void PngDecodeRaw(benchmark::State& state, const Bytes& file, TBuffer buffer) {
  std::unique_ptr<std::uint8_t[]> kept;
  for (auto _ : state) {
    // Holds the file and the read offset that the callback advances by each chunk it copies out.
    std::pair<const Bytes*, std::size_t> in{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_read_fn(png, &in, [](png_structp p, png_bytep data, size_t n) {
      auto* s = static_cast<std::pair<const Bytes*, std::size_t>*>(png_get_io_ptr(p));
      std::memcpy(data, s->first->data() + s->second, n);
      s->second += n;
    });
    png_read_info(png, info);
    // Swaps to BGR to match the layout the pixel picture stores.
    png_set_bgr(png);
    if (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) {
      png_color_16 black{};
      // Composites alpha onto black with gamma 1.0, leaving three channels, the same result the
      // library's reader gives for RGBA.
      png_set_background(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    // This must follow the transform setup, so that rowbytes reflects the 3-byte BGR output rather
    // than the file's 4-byte RGBA.
    png_read_update_info(png, info);
    // Rows are padded to 4 bytes like a pixel picture's. 4000 x 3 = 12000 is already aligned.
    const std::size_t stride = (png_get_rowbytes(png, info) + 3) & ~std::size_t(3);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!kept) kept.reset(new std::uint8_t[stride * height]());
    // PNG has only the new and the reused buffer variants, with no zeroed one.
    std::unique_ptr<std::uint8_t[]> fresh(buffer == TBuffer::kReused ? nullptr : new std::uint8_t[stride * height]);
    std::uint8_t* pixels = fresh ? fresh.get() : kept.get();
    // One call per row, top to bottom, with no display-row buffer.
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + stride * y, nullptr);
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels);
  }
}

// RGBA has no reused-buffer variant.
void BM_PngDecodeRgbIntoPixelGraphic(benchmark::State& s) { PngDecodeIntoPixelGraphic(s, PngRgb12MP()); }
void BM_PngDecodeRgbRawLibpng(benchmark::State& s) { PngDecodeRaw(s, PngRgb12MP(), TBuffer::kNew); }
void BM_PngDecodeRgbRawLibpngReusedBuffer(benchmark::State& s) { PngDecodeRaw(s, PngRgb12MP(), TBuffer::kReused); }
void BM_PngDecodeRgbaIntoPixelGraphic(benchmark::State& s) { PngDecodeIntoPixelGraphic(s, PngRgba12MP()); }
void BM_PngDecodeRgbaRawLibpng(benchmark::State& s) { PngDecodeRaw(s, PngRgba12MP(), TBuffer::kNew); }
BENCHMARK(BM_PngDecodeRgbIntoPixelGraphic)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PngDecodeRgbRawLibpng)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PngDecodeRgbRawLibpngReusedBuffer)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PngDecodeRgbaIntoPixelGraphic)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PngDecodeRgbaRawLibpng)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_PngEncodeRgb(benchmark::State& state) {
  TPixelGraphic image;
  lumora::TMemoryStream in(PngRgb12MP().data(), PngRgb12MP().size());
  // The picture is decoded once outside the loop, so only PNG encoding with the current codec
  // settings is timed.
  ReaderFor("png").ReadImage(in, image, 0);
  for (auto _ : state) {
    lumora::TMemoryStream out;
    WriterFor("png").WriteImage(out, image);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PngEncodeRgb)->Unit(benchmark::kMillisecond);

}  // namespace
