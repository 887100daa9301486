/*
 * Implements the pixel block: allocating stride-padded rows in the 1, 4, 8 or 24-bit formats,
 * pixel and palette access, filling, loading, saving, clipboard and stream records, and two print
 * helpers. Most entry points call FlushPendingDrawing first so the rows are current before they
 * are read or changed. Changes end in Changed, which calls OnChange only while updateCount_ is
 * zero. Every palette edit goes through InvalidatePaletteCaches. A load runs reader, profile
 * conversion to sRGB, optional gamma correction and DeterminePaletteIdent, in that order.
 */
#include "imaging/core/pixel_graphic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/core/codec_settings.h"
#include "imaging/core/color_management.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/registry.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {

// Gamma starts equal to the display gamma, so ApplyGammaCorrection does nothing until a reader
// sets another file gamma.
TPixelGraphic::TPixelGraphic() : Gamma(CodecSettings().DisplayGamma) {}

TPixelGraphic::~TPixelGraphic() { FlushPendingDrawing(); }

// Maps bits per pixel to the format number, 1 to 0 up to 24 to 3; any other count, e.g. 16,
// throws.
int TPixelGraphic::BitCountToNum(int bitCount) {
  switch (bitCount) {
    case 1: return 0;
    case 4: return 1;
    case 8: return 2;
    case 24: return 3;
  }
  throw EPGInvalidBitCountNum(PGMessage(msgInvalidValue, {"BitCountNum"}));
}

// Validation comes first. The same size and format keep the block and only refill it with
// FillColor through Clear. Any other change drops the old pixels without copying them.
void TPixelGraphic::Allocate(int width, int height, int bitCountNum) {
  if (width < 0) throw EPGInvalidSize(PGMessage(msgNegativeWidth));
  if (height < 0) throw EPGInvalidSize(PGMessage(msgNegativeHeight));
  if (bitCountNum < 0 || bitCountNum > 3) throw EPGInvalidBitCountNum(PGMessage(msgInvalidValue, {"BitCountNum"}));
  if (width == width_ && height == height_ && bitCountNum == bitCountNum_) {
    Clear();
    return;
  }
  const int bitCount = BitCountOfNum(bitCountNum);
  // Check before anything changes, so a refused size leaves the image as it was.
  CheckImageSize(width, height, bitCount);

  FlushPendingDrawing();
  // The old block is released before the new one is requested, so both are never held at once. If
  // the request fails, the image is left 0 x 0 with no block but keeps the new bitCountNum_.
  pixels_.reset();
  width_ = width;
  height_ = height;
  bitCountNum_ = bitCountNum;
  // Each row is rounded up to whole 4-byte words, e.g. width 10 at 4 bits is 40 bits, stored in 8
  // bytes.
  stride_ = static_cast<int>(lumora::RowStride(width, bitCount));
  imageSize_ = std::int64_t(stride_) * height;
  EndDither();

  // A zero-size image gets no block, and its palette is left as it was.
  if (imageSize_ > 0) {
    const int formatSize = FormatPaletteSize();
    // A palette longer than the new format allows is cut down; a shorter one is not extended.
    if (formatSize < PaletteCount()) SetPaletteCount(formatSize);
    if (bitCountNum == 3) paletteIdent_ = pTrueColor;
    try {
      pixels_ = AllocatePixelBlock(static_cast<size_t>(imageSize_));
    } catch (const std::bad_alloc&) {
      width_ = height_ = stride_ = 0;
      imageSize_ = 0;
      throw EPixelGraphic(PGMessage(msgFailed, {"CreateDIBSection"}));
    }
  }
  Changed();
}

void TPixelGraphic::SetWidth(int width) {
  if (width != width_) Allocate(width, height_, bitCountNum_);
}

void TPixelGraphic::SetHeight(int height) {
  if (height != height_) Allocate(width_, height, bitCountNum_);
}

void TPixelGraphic::SetBitCountNum(int bitCountNum) {
  if (bitCountNum != bitCountNum_) Allocate(width_, height_, bitCountNum);
}

// Indexed formats return the raw palette index. 24-bit rows are stored blue first and are returned
// as a colour. Outside the image the result is FillColor unless RangeCheck makes it throw.
std::uint32_t TPixelGraphic::GetPixel(int x, int y) const {
  if (!InImage(x, y)) {
    if (RangeCheck) throw EPGXYIndexOutOfRange(PGMessage(msgXYIndexOutOfRange));
    return FillColor;
  }
  FlushPendingDrawing();
  const std::uint8_t* row = ScanLine(y);
  switch (bitCountNum_) {
    case 0: return GetPackedIndex<1>(row, x);
    case 1: return GetPackedIndex<4>(row, x);
    case 2: return GetPackedIndex<8>(row, x);
    default: {
      const std::uint8_t* p = row + 3 * x;
      return RGBColor(p[2], p[1], p[0]);
    }
  }
}

// Indexed values are cut as SetPackedIndex does, e.g. 0x13 stores 3 in a 4-bit image.
void TPixelGraphic::SetPixel(int x, int y, std::uint32_t value) {
  if (!InImage(x, y)) {
    if (RangeCheck) throw EPGXYIndexOutOfRange(PGMessage(msgXYIndexOutOfRange));
    return;
  }
  FlushPendingDrawing();
  std::uint8_t* row = ScanLine(y);
  switch (bitCountNum_) {
    case 0: SetPackedIndex<1>(row, x, value); break;
    case 1: SetPackedIndex<4>(row, x, value); break;
    case 2: SetPackedIndex<8>(row, x, value); break;
    default: {
      std::uint8_t* p = row + 3 * x;
      p[0] = std::uint8_t(GetBValue(value));
      p[1] = std::uint8_t(GetGValue(value));
      p[2] = std::uint8_t(GetRValue(value));
    }
  }
}

TColor TPixelGraphic::GetRGBPixel(int x, int y) const {
  const std::uint32_t v = GetPixel(x, y);
  if (bitCountNum_ == 3) return v;
  return ColorTableEntry(static_cast<int>(v));
}

void TPixelGraphic::SetRGBPixel(int x, int y, TColor color) {
  if (bitCountNum_ == 3) SetPixel(x, y, color);
  else SetPixel(x, y, ColorToIndex(color));
}

// A zero fill is one memset over the whole block, padding included. An 8-bit fill sets width bytes
// per row. Other fills go pixel by pixel, leaving row padding untouched.
void TPixelGraphic::Clear() {
  if (!pixels_) return;
  FlushPendingDrawing();
  if (FillColor == 0) {
    std::memset(pixels_.get(), 0, static_cast<size_t>(imageSize_));
  } else if (bitCountNum_ == 2) {
    for (int y = 0; y < height_; ++y) std::memset(ScanLine(y), std::uint8_t(FillColor), static_cast<size_t>(width_));
  } else {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) SetPixel(x, y, FillColor);
  }
  Changed();
}

// FillColor holds a raw pixel value of the current format: a colour for 24-bit, a palette index
// otherwise.
void TPixelGraphic::SetFillColor(TColor color) { FillColor = bitCountNum_ == 3 ? color : ColorToIndex(color); }

TColor TPixelGraphic::FillColorAsColor() const {
  return bitCountNum_ == 3 ? FillColor : ColorTableEntry(static_cast<int>(FillColor));
}

TColor TPixelGraphic::PaletteColor(int index) const {
  // For true colour the index itself is returned as the colour, with no range check.
  if (paletteIdent_ == pTrueColor) return static_cast<TColor>(index);
  if (index < 0 || index >= PaletteCount()) throw EPGInvalidPaletteIndex(PGMessage(msgInvalidPaletteIndex));
  return palette_[index];
}

void TPixelGraphic::InvalidatePaletteCaches() {
  color_.MemoInvalid = true;
  ClearColorCache();
}

// Existing entries are kept, new ones are 0, and the identity becomes pUnknown or pNone. The
// caches are invalidated even when the count is unchanged.
void TPixelGraphic::SetPaletteCount(int count) {
  if (count < 0) count = 0;
  if (count != PaletteCount()) {
    FlushPendingDrawing();
    palette_.resize(static_cast<size_t>(count), 0);
    paletteIdent_ = count > 0 ? pUnknown : pNone;
  }
  InvalidatePaletteCaches();
}

void TPixelGraphic::SetPaletteColor(int index, TColor color) {
  if (paletteIdent_ == pNone || paletteIdent_ == pTrueColor) throw EPGNoPalette(PGMessage(msgNoPalette));
  if (index < 0 || index >= PaletteCount()) throw EPGInvalidPaletteIndex(PGMessage(msgInvalidPaletteIndex));
  FlushPendingDrawing();
  // Only the low 24 bits are stored, and any edit makes the identity pUnknown.
  palette_[index] = color & 0xFFFFFF;
  paletteIdent_ = pUnknown;
  InvalidatePaletteCaches();
}

void TPixelGraphic::CopyPalette(const TPixelGraphic& source) {
  SetPaletteCount(source.PaletteCount());
  for (int i = 0; i < source.PaletteCount(); ++i) SetPaletteColor(i, source.palette_[i]);
  // This runs last because each SetPaletteColor reset the identity to pUnknown.
  DeterminePaletteIdent();
}

// Always FormatPaletteSize entries, whatever the palette's count, each read through
// ColorTableEntry.
std::vector<TColor> TPixelGraphic::ColorTable() const {
  std::vector<TColor> table(static_cast<size_t>(FormatPaletteSize()));
  for (size_t i = 0; i < table.size(); ++i) table[i] = ColorTableEntry(static_cast<int>(i));
  return table;
}

void TPixelGraphic::EndUpdate() {
  // The count never goes below zero. Changed is called on every end, but it reports only once the
  // count is back at zero.
  if (updateCount_ > 0) --updateCount_;
  Changed();
}

void TPixelGraphic::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(*this);
}

void TPixelGraphic::ProgressStart() {
  if (OnProgressStart) OnProgressStart(*this);
}

// True when the handler asked to stop; with no handler the work never aborts.
bool TPixelGraphic::Progress(int step, int max) {
  bool abort = false;
  if (OnProgress) OnProgress(*this, step, max, abort);
  return abort;
}

void TPixelGraphic::ProgressEnd() {
  if (OnProgressEnd) OnProgressEnd(*this);
}

void TPixelGraphic::LoadFromFileEx(const std::string& fileName, int index) {
  TFileStream stream(fileName, TFileStream::OpenRead);
  LoadFromStreamEx(stream, FileExtensionLower(fileName), index);
}

void TPixelGraphic::LoadFromStreamEx(TStream& stream, const std::string& extension, int index) {
  FlushPendingDrawing();
  TUpdateScope update(*this);
  const TCodecSettings settings = CodecSettings();
  // The old pixels are discarded before the reader runs, so none survive a failed read; the
  // palette is not touched by this step.
  Allocate(0, 0, 3);
  Gamma = settings.DisplayGamma;
  Metadata = {};  // the reader puts the file's profile here
  TFileFormatReader* reader = FindReader(stream, extension);
  if (!reader) throw EPGUnknownFileFormat(PGMessage(msgUnknownFileFormat));
  reader->ReadImage(stream, *this, index);
  ConvertEmbeddedProfileToSRGB(*this);
  // The profile describes the file's tones; a file gamma beside it is not applied again.
  if (Metadata.IccConverted) Gamma = settings.DisplayGamma;
  // Skipped when a profile conversion has already reset Gamma to the display gamma.
  if (settings.GammaCorrectionOnRead) ApplyGammaCorrection();
  DeterminePaletteIdent();
}

void TPixelGraphic::ApplyGammaCorrection() {
  const double display = CodecSettings().DisplayGamma;
  // The negated test also skips a NaN ratio. A ratio within 5% of 1 counts as equal.
  if (display <= 0 || !(std::fabs(Gamma / display - 1.0) > 0.05)) return;
  const double exponent = Gamma / display;
  std::uint8_t table[256];
  for (int i = 0; i < 256; ++i) {
    // E.g. Gamma 1.0 on display 2.2 gives the exponent 0.4545, so byte 64 becomes round(255 *
    // (64/255)^0.4545) = 136.
    table[i] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(255.0 * std::pow(i / 255.0, exponent)), 0.0, 255.0));
  }
  // True-colour images remap every byte of every row; indexed ones remap only the palette entries.
  if (bitCountNum_ == 3) {
    for (int y = 0; y < height_; ++y) {
      std::uint8_t* row = ScanLine(y);
      for (int x = 0; x < 3 * width_; ++x) row[x] = table[row[x]];
    }
  } else if (paletteIdent_ != pNone && paletteIdent_ != pTrueColor) {
    for (int i = 0; i < PaletteCount(); ++i) {
      const TColor c = palette_[i];
      SetPaletteColor(i, RGBColor(table[GetRValue(c)], table[GetGValue(c)], table[GetBValue(c)]));
    }
  }
  // Afterwards a second call does nothing.
  Gamma = display;
}

void TPixelGraphic::SaveToFile(const std::string& fileName) {
  const std::string extension = FileExtensionLower(fileName);
  // Resolve the writer and colour resolution before touching the file system, so
  // a refused save leaves no trace; the stream is written to a temporary file that
  // replaces the target only when complete.
  WriteFileSafely(fileName, [&](TStream& stream) { SaveToStreamEx(stream, extension); });
}

void TPixelGraphic::SaveToStreamEx(TStream& stream, const std::string& extension) {
  FlushPendingDrawing();
  SaveGraphic(*this, stream, extension);
}

void TPixelGraphic::SaveToStream(TStream& stream) {
  FlushPendingDrawing();
  StandaloneBMPWriter().WriteImage(stream, *this);
}

// The record is a little-endian 32-bit byte count followed by a standalone BMP; ReadData reads
// this form.
void TPixelGraphic::WriteData(TStream& stream) {
  TMemoryStream bmp;
  SaveToStream(bmp);
  std::uint8_t count[4];
  PutLE32(count, static_cast<std::uint32_t>(bmp.size()));
  stream.Write(count, 4);
  stream.Write(bmp.data(), bmp.size());
}

void TPixelGraphic::ReadData(TStream& stream) {
  std::uint8_t countBytes[4];
  if (!stream.ReadExact(countBytes, 4)) TCodecError::Of<EPGBMPFileFormatReader>("BMP: ").Raise(msgUnexpectedEOF);
  // The count is unsigned, so a record can declare up to 4 GiB.
  const std::int64_t count = GetLE32(countBytes);
  const std::int64_t start = stream.Position();
  const std::int64_t available = std::min<std::int64_t>(count, stream.Remaining());
  std::vector<std::uint8_t> bytes(static_cast<size_t>(available));
  stream.Read(bytes.data(), bytes.size());
  // The position always moves to the end the count declares, even when the stream held fewer
  // bytes.
  stream.SetPosition(start + count);
  TMemoryStream bmp(bytes.data(), bytes.size());
  LoadFromStreamEx(bmp, "bmp", 0);
}

void TPixelGraphic::LoadFromClipboardFormat(int format, const std::vector<std::uint8_t>& data) {
  // Both accepted formats are read as a DIB.
  if ((format != CF_BITMAP_FORMAT && format != CF_DIB_FORMAT) || data.empty()) {
    throw EPGUnknownClipboardFormat(PGMessage(msgUnknownClipboardFormat));
  }
  TUpdateScope update(*this);
  TMemoryStream stream(data.data(), data.size());
  ReadDIB(stream, false);
  // Gamma is set to the display gamma, so no correction is pending.
  Gamma = CodecSettings().DisplayGamma;
  DeterminePaletteIdent();
}

void TPixelGraphic::SaveToClipboardFormat(int& format, std::vector<std::uint8_t>& data) const {
  TMemoryStream stream;
  WriteDIB(stream);
  data = stream.TakeBytes();
  // The format is always CF_DIB_FORMAT, whatever was loaded.
  format = CF_DIB_FORMAT;
}

void TPixelGraphic::Assign(const TPixelGraphic* source) {
  if (source == this) return;
  // A null source empties the picture to 0 x 0 true colour.
  if (!source) {
    Allocate(0, 0, 3);
    return;
  }
  FlushPendingDrawing();
  source->FlushPendingDrawing();
  TUpdateScope update(*this);
  Allocate(source->width_, source->height_, source->bitCountNum_);
  // One block copy, row padding included: after Allocate both pictures have the same stride.
  if (pixels_ && source->pixels_) std::memcpy(pixels_.get(), source->pixels_.get(), static_cast<size_t>(imageSize_));
  SetPaletteIdent(source->paletteIdent_);
  SetPaletteCount(source->PaletteCount());
  FillColor = source->FillColor;
  Dither = source->Dither;
  DitherErrorLimit = source->DitherErrorLimit;
  DitherErrorLimitAuto = source->DitherErrorLimitAuto;
  DitherErrorLimitSoft = source->DitherErrorLimitSoft;
  SetUsePaletteCache(source->usePaletteCache_);
  Gamma = source->Gamma;
  SetRGBWeighting(source->rgbWeighting_);
  InterpolateRotation = source->InterpolateRotation;
  StretchMode = source->StretchMode;
  ReadWarningAction = source->ReadWarningAction;
  Transparent = source->Transparent;
  TransparentColor = source->TransparentColor;
  RangeCheck = source->RangeCheck;
  SaveColorResWarningAction = source->SaveColorResWarningAction;
  Metadata = source->Metadata;
  // Entries are copied only when the identity names a real palette. DeterminePaletteIdent then
  // settles the identity.
  if (paletteIdent_ != pNone && paletteIdent_ != pTrueColor) {
    for (int i = 0; i < source->PaletteCount(); ++i) SetPaletteColor(i, source->palette_[i]);
  }
  DeterminePaletteIdent();
}

TPrintRect ComputePrintRect(int width, int height, int pageWidth, int pageHeight, int aspectX, int aspectY) {
  TPrintRect r{0, 0, pageWidth, pageHeight};
  // Any non-positive input gives the whole page.
  if (width <= 0 || height <= 0 || pageWidth <= 0 || pageHeight <= 0 || aspectX <= 0 || aspectY <= 0) return r;
  // Fit the width when the picture, scaled to the page width, is no taller than the page:
  // PageWidth * (Height / Width) * AspectX / AspectY <= PageHeight, compared exactly.
  // AspectX/AspectY is the device pixel's width/height, so the test also holds for
  // non-square device pixels.
  using Wide = __int128;
  // Three int factors can reach about 2^93, beyond 64 bits, hence the 128-bit products. E.g. 400 x
  // 300 on a 1000 x 1000 page with square pixels: 300000 <= 400000, so the width is fitted, e =
  // 750, Top = 125 and Bottom = 875.
  if (Wide(pageWidth) * height * aspectX <= Wide(pageHeight) * width * aspectY) {
    const int e = static_cast<int>(
        std::nearbyint(double(pageWidth) * (double(height) / width) * aspectX / aspectY));
    // Top rounds down and Bottom mirrors it, so the margins are equal. With an odd spare, e.g.
    // 251, the height is e + 1.
    r.Top = (pageHeight - e) / 2;
    r.Bottom = pageHeight - r.Top;
  } else {
    const int e = static_cast<int>(std::nearbyint(double(pageHeight) * (double(width) / height) * aspectY / aspectX));
    r.Left = (pageWidth - e) / 2;
    r.Right = pageWidth - r.Left;
  }
  return r;
}

// E.g. a 640 x 480 8-bit image gives "<title> Graphic 640x480x256"; a 24-bit one ends in 16777216.
std::string PrintDocumentTitle(const std::string& applicationTitle, const TPixelGraphic& image) {
  return applicationTitle + " Graphic " + std::to_string(image.Width()) + "x" + std::to_string(image.Height()) + "x" +
         std::to_string(std::uint64_t(1) << image.BitCount());
}

}  // namespace lumora
