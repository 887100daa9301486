// JPEG decoding: straight into the pixel rows (blue, green, red or gray), optionally at
// a reduced DCT scale for previews; and the header description of GetImageInfo.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/codecs/cmyk_rows.h"
#include "imaging/codecs/jpeg_codec.h"
#include "imaging/codecs/jpeg_icc.h"
#include "imaging/codecs/jpeg_lower_rows.h"
#include "imaging/codecs/jpeg_support.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/color_management.h"
#include "imaging/core/messages.h"
#include "imaging/core/stream.h"

namespace lumora {
int JpegPreviewScaleDenominator(std::int64_t width, std::int64_t height, int boxWidth, int boxHeight) {
  if (boxWidth <= 0 || boxHeight <= 0) return 1;
  // The picture is fitted with the factor min(box/size) over both sides; a reduction by d
  // keeps enough pixels when d <= size/box on at least one side.
  for (int d : {8, 4, 2}) {
    if (width >= std::int64_t(boxWidth) * d || height >= std::int64_t(boxHeight) * d) return d;
  }
  return 1;
}

void ReadJpegImage(TStream& stream, TPixelGraphic& image, TJpegRowReading reading) {
  const TCodecSettings settings = CodecSettings();
  const std::int64_t start = stream.Seek(0, SeekOrigin::Current);

  auto d = std::make_unique<TJpegDecompressor>(stream, image.ReadWarningAction);
  j_decompress_ptr cinfo = &d->cinfo;
  KeepIccSegments(*d);
  d->ReadHeader();
  image.Metadata.IccProfile = JpegIccProfile(*d);

  const unsigned scaleDenominator =
      image.PreviewLoad ? static_cast<unsigned>(JpegPreviewScaleDenominator(cinfo->image_width, cinfo->image_height,
                                                                            image.PreviewWidth, image.PreviewHeight))
                        : 1;
  SetPlainJpegOutput(cinfo, scaleDenominator,
                     image.PreviewLoad ? JDCT_IFAST : JpegDCTMethod(settings.JPEGReadDCTMethod));
  // Colour pixels come out in the pixel image's own order.
  if (cinfo->out_color_space == JCS_RGB) cinfo->out_color_space = JCS_EXT_BGR;
  JpegCall(d->err, [cinfo] { jpeg_calc_output_dimensions(cinfo); });

  const int components = cinfo->output_components;
  // CMYK and YCCK files come out as CMYK; their rows are turned into colours below.
  const bool cmyk = cinfo->out_color_space == JCS_CMYK && components == 4;
  if (components != 1 && components != 3 && !cmyk) kJpegError.Raise(msgNotSupportedSubformat);
  const int bitCountNum = components == 1 ? 2 : 3;
  // Refuse a hostile size before libjpeg or we allocate anything for it.
  const std::int64_t bytesLeft = stream.Remaining() + std::int64_t(cinfo->src->bytes_in_buffer);
  CheckJpegOutputSize(cinfo, TPixelGraphic::BitCountOfNum(bitCountNum), bytesLeft);

  JpegCall(d->err, [cinfo] { jpeg_start_decompress(cinfo); });
  const int height = static_cast<int>(cinfo->output_height);
  image.Allocate(static_cast<int>(cinfo->output_width), height, bitCountNum);
  if (components == 1) image.SetPaletteIdent(pGray256);

  // A CMYK file's own profile gives its colours; without one that can be used the ink rule
  // does, and the profile, which does not describe those colours, is dropped.
  TCmykConversion cmykProfile;
  if (cmyk) {
    if (settings.ColorManagement) cmykProfile = CmykToSRGB(image.Metadata.IccProfile, cinfo->saw_Adobe_marker);
    if (!cmykProfile) image.Metadata.IccProfile.clear();
    image.Metadata.IccConverted = cmykProfile != nullptr;
  }
  const size_t cmykRowBytes = cmyk ? size_t(cinfo->output_width) * 4 : 0;
  std::vector<std::uint8_t> cmykRows(cmykRowBytes * 4);  // four rows per call
  // A large sequential file: a second thread decodes the lower part, from the file's
  // bytes in memory, which the reader then reads from as well.
  TJpegFileBytes file;
  std::unique_ptr<TJpegLowerRows> lower;
  const bool plainRows = cinfo->out_color_space == JCS_EXT_BGR || cinfo->out_color_space == JCS_GRAYSCALE;
  const int split =
      reading != TJpegRowReading::kOneThread && plainRows
          ? TJpegLowerRows::SplitRow(*cinfo, bytesLeft, reading == TJpegRowReading::kTwoThreadsWherePossible)
          : 0;
  const bool fromBytes = split > 0 && file.Take(stream, start, *d);
  if (fromBytes) lower = std::make_unique<TJpegLowerRows>(file.Bytes(), *cinfo, split, image);

  bool aborted = false;
  {
    TProgressScope progress(image);
    // Several rows per call spare libjpeg a round through its controllers per row; each
    // row still gets its progress step.
    auto readRows = [&](int end) {
      constexpr int kRowsPerCall = 4;
      while (!aborted && cinfo->output_scanline < JDIMENSION(end)) {
        const int first = static_cast<int>(cinfo->output_scanline);
        JSAMPROW rows[kRowsPerCall];
        const int count = std::min(kRowsPerCall, end - first);
        for (int i = 0; i < count; ++i) rows[i] = cmyk ? cmykRows.data() + i * cmykRowBytes : image.ScanLine(first + i);
        JDIMENSION got = 0;
        JpegCall(d->err, [cinfo, &rows, count, &got] { got = jpeg_read_scanlines(cinfo, rows, JDIMENSION(count)); });
        if (got == 0) kJpegError.Raise(msgUnexpectedEOF);  // cannot happen with a blocking source
        // Adobe's CMYK files store the inks inverted.
        for (int i = 0; cmyk && i < int(got); ++i) {
          if (cmykProfile) ConvertCmykRow(*cmykProfile, rows[i], image.ScanLine(first + i), cinfo->output_width);
          else CmykToBgrRow(rows[i], image.ScanLine(first + i), cinfo->output_width, cinfo->saw_Adobe_marker);
        }
        const int helped = lower ? lower->RowsDone() : 0;
        for (int row = first + 1; row <= first + static_cast<int>(got); ++row) {
          if (progress.Step(std::min(row + helped, height), height)) {
            aborted = true;
            break;
          }
        }
      }
    };
    readRows(lower ? split : height);
    std::int64_t consumed = 0;
    if (lower && !aborted && lower->Finish(consumed)) {
      // The helper read on to the end of the image: it stands for the reader's finish.
      jpeg_abort_decompress(cinfo);
      stream.Seek(start + consumed, SeekOrigin::Begin);
      progress.Step(height, height);
      return;
    }
    lower.reset();
    readRows(height);
  }
  if (aborted) jpeg_abort_decompress(cinfo);
  else JpegCall(d->err, [cinfo] { jpeg_finish_decompress(cinfo); });
  if (fromBytes) stream.Seek(start + file.Consumed(), SeekOrigin::Begin);
}

void GetJpegImageInfo(TStream& stream, TImageInfo& info) {
  auto d = std::make_unique<TJpegDecompressor>(stream, pgwaRaise);
  d->ReadHeader();
  const jpeg_decompress_struct& c = d->cinfo;

  info = TImageInfo{};
  info.Width = static_cast<int>(c.image_width);
  info.Height = static_cast<int>(c.image_height);
  info.BitCount = 8 * c.num_components;
  switch (c.num_components) {
    case 1: info.ColorsText = "256"; break;
    case 2: info.ColorsText = "64K"; break;
    case 3: info.ColorsText = "16.7M"; break;
    case 4: info.ColorsText = "4294.9M"; break;
    default: info.ColorsText = "?";
  }
  info.ImageCount = 1;
  static constexpr const char* kColorSpaces[] = {"unknown", "GrayScale", "RGB", "YCbCr", "CMYK", "YCbCrK"};
  const int space = static_cast<int>(c.jpeg_color_space);
  std::string text = space >= 0 && space < 6 ? kColorSpaces[space] : "";
  if (c.progressive_mode) text += ", Progressive";
  if (c.saw_Adobe_marker) text = "Adope, " + text;
  if (c.saw_JFIF_marker) text = "JFIF, " + text;
  info.InfoText = text;
}

}  // namespace lumora
