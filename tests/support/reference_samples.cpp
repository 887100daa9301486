/*
 * Loads a reference picture from PNG or binary Netpbm into TReferenceSamples, with 16-bit sample
 * slots laid out row by row and channels interleaved. ReadReferenceSamples picks the reader from
 * the file's first bytes. UnshiftSamples rescales samples kept in the high bits. LargestDifference
 * composites each reference sample over a background with ExpectedComposite and reports the worst
 * channel gap against a decoded TPixelGraphic.
 */
#include "tests/support/reference_samples.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace lumora::test {
namespace {

// The simplified API only supplies width and height here, and the channel count is replaced after
// expansion.
std::optional<TReferenceSamples> ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  TReferenceSamples s;
  s.Width = int(image.width);
  s.Height = int(image.height);
  const bool color = image.format & PNG_FORMAT_FLAG_COLOR;
  const bool alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
  s.Channels = (color ? 3 : 1) + (alpha ? 1 : 0);
  // The simplified API gives 16-bit samples as linear light; read the rows directly instead.
  png_image_free(&image);

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> row;
  // libpng errors jump back here, where the structures and the file are released and nullopt is
  // returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return std::nullopt;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const int depth = png_get_bit_depth(png, info);
  png_set_expand(png);  // palette and small grey depths to 8 bits, tRNS to alpha
  // png_set_swap delivers 16-bit samples low byte first, which the memcpy below reads correctly on
  // a little-endian host.
  if (depth == 16) png_set_swap(png);
  png_read_update_info(png, info);
  s.Channels = png_get_channels(png, info);
  s.MaxValue = depth == 16 ? 65535 : 255;
  row.resize(png_get_rowbytes(png, info));
  s.Samples.resize(std::size_t(s.Width) * std::size_t(s.Height) * std::size_t(s.Channels));
  // This returns the number of passes, and every pass reads every row.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < s.Height; ++y) {
      std::uint16_t* out = s.Samples.data() + std::size_t(y) * std::size_t(s.Width) * std::size_t(s.Channels);
      // Earlier passes' pixels are kept: libpng combines into the row it is given.
      if (pass > 0) {
        // The row is rebuilt from the samples already stored, so a later pass overwrites only its
        // own pixels.
        for (std::size_t i = 0; i < std::size_t(s.Width) * std::size_t(s.Channels); ++i) {
          if (depth == 16) std::memcpy(row.data() + 2 * i, &out[i], 2);
          else row[i] = std::uint8_t(out[i]);
        }
      }
      png_read_row(png, row.data(), nullptr);
      for (std::size_t i = 0; i < std::size_t(s.Width) * std::size_t(s.Channels); ++i) {
        if (depth == 16) std::memcpy(&out[i], row.data() + 2 * i, 2);
        else out[i] = row[i];
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return s;
}

// PAM ("P7" with a header of KEY VALUE lines) and binary PPM/PGM ("P6", "P5").
std::optional<TReferenceSamples> ReadNetpbm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  TReferenceSamples s;
  if (magic == "P7") {
    std::string key;
    while (in >> key && key != "ENDHDR") {
      if (key == "WIDTH") in >> s.Width;
      else if (key == "HEIGHT") in >> s.Height;
      else if (key == "DEPTH") in >> s.Channels;
      else if (key == "MAXVAL") in >> s.MaxValue;
      else in.ignore(1 << 20, '\n');
    }
  } else if (magic == "P6" || magic == "P5") {
    s.Channels = magic == "P6" ? 3 : 1;
    in >> s.Width >> s.Height >> s.MaxValue;
  } else {
    return std::nullopt;
  }
  in.get();  // the single white-space byte before the samples
  // Files that are cut short, have non-positive sizes or have more than four channels are
  // rejected.
  if (!in || s.Width <= 0 || s.Height <= 0 || s.Channels < 1 || s.Channels > 4) return std::nullopt;
  const std::size_t count = std::size_t(s.Width) * std::size_t(s.Height) * std::size_t(s.Channels);
  // A MAXVAL above 255 means two bytes per sample, combined high byte first below.
  const std::size_t bytes = s.MaxValue > 255 ? 2 : 1;
  std::vector<std::uint8_t> raw(count * bytes);
  if (!in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()))) return std::nullopt;
  s.Samples.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    s.Samples[i] = bytes == 2 ? std::uint16_t((raw[2 * i] << 8) | raw[2 * i + 1]) : raw[i];
  return s;
}

}  // namespace

std::optional<TReferenceSamples> ReadReferenceSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  // A file shorter than eight bytes leaves head zero-filled, so it goes to the Netpbm reader,
  // which returns nullopt for any unknown magic.
  in.read(head, sizeof head);
  if (std::memcmp(head, "\x89PNG", 4) == 0) return ReadPng(path);
  return ReadNetpbm(path);
}

void UnshiftSamples(TReferenceSamples& samples, int bits) {
  // For 12 bits, 0xFFF0 becomes 0x0FFF and MaxValue becomes 4095.
  for (std::uint16_t& v : samples.Samples) v = std::uint16_t(v >> (16 - bits));
  samples.MaxValue = (1 << bits) - 1;
}

int ExpectedComposite(int value, int alpha, int max, int bg) {
  // Both values are scaled to 0..1, blended over a 0..255 background and rounded half up. For
  // example, value 128 and alpha 128 of 255 over 255 give 0.252 + 0.498 = 0.75, so 191.25 becomes
  // 191.
  const double v = double(value) / max, a = double(alpha) / max;
  return int(std::floor((v * a + bg / 255.0 * (1.0 - a)) * 255.0 + 0.5));
}

// Returns -1 when the size or bit count disagrees, and otherwise the largest channel gap. `where`
// is written only when a gap above zero is found.
int LargestDifference(const TPixelGraphic& ours, const TReferenceSamples& ref, TColor background, std::string* where,
                      bool colourForGray) {
  const bool grayRef = ref.Channels <= 2;
  const bool alpha = ref.HasAlpha();
  if (ours.Width() != ref.Width || ours.Height() != ref.Height) return -1;
  // A grey reference against a colour picture: each channel against the grey level, the
  // background's channels each their own.
  const bool grayInColour = grayRef && colourForGray;
  if (ours.BitCountNum() != (grayRef && !grayInColour ? 2 : 3)) return -1;
  const int bgRGB[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
  // The grey background is the integer mean of its channels.
  const int bgGray = (bgRGB[0] + bgRGB[1] + bgRGB[2]) / 3;
  int largest = 0;
  for (int y = 0; y < ref.Height; ++y) {
    const std::uint8_t* row = ours.ScanLine(y);
    for (int x = 0; x < ref.Width; ++x) {
      // Without alpha, every pixel counts as fully opaque.
      const int a = alpha ? ref.At(x, y, ref.Channels - 1) : ref.MaxValue;
      for (int c = 0; c < (grayRef && !grayInColour ? 1 : 3); ++c) {
        const int sample = ref.At(x, y, grayRef ? 0 : c);
        const int bg = grayInColour ? bgRGB[c] : grayRef ? bgGray : bgRGB[c];
        const int expected = ExpectedComposite(sample, a, ref.MaxValue, bg);
        // Colour rows hold blue, green, red per pixel, so channel c, counted from red, is byte 2 -
        // c.
        const int got = grayRef && !grayInColour ? row[x] : row[3 * x + 2 - c];
        const int d = std::abs(expected - got);
        // The strict comparison keeps the first pixel that reaches the largest gap.
        if (d > largest) {
          largest = d;
          if (where) {
            std::ostringstream text;
            text << "pixel (" << x << ", " << y << ") channel " << c << ": ours " << got << ", reference " << expected;
            *where = text.str();
          }
        }
      }
    }
  }
  return largest;
}

}  // namespace lumora::test
