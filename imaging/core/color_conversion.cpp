/*
 * Builds a new picture of another colour resolution, size or palette from a source. The result is
 * allocated first, then given its palette, then filled. The fill is either one table lookup per
 * 8-bit pixel, for display copies, or a resampling StretchCopy. The progress handlers are copied
 * onto the result, so its own reports drive the caller's progress display during the copy.
 */
#include "imaging/core/color_conversion.h"

#include <new>

#include "imaging/core/color_resolution.h"
#include "imaging/core/exceptions.h"

namespace lumora {
namespace {

// Display copies take the tiny path. If allocation at full size fails with the picture's exception
// or std::bad_alloc, a 1 x 1 picture is made instead; a failure of that allocation still
// propagates.
void AllocateResult(TPixelGraphic& image, int width, int height, int bitCountNum, bool tinyWhenTooLarge) {
  if (!tinyWhenTooLarge) {
    image.Allocate(width, height, bitCountNum);
    return;
  }
  try {
    image.Allocate(width, height, bitCountNum);
  } catch (const EPixelGraphic&) {
    image.Allocate(1, 1, bitCountNum);
  } catch (const std::bad_alloc&) {
    image.Allocate(1, 1, bitCountNum);
  }
}

// Returns true when an optimised palette was made.
bool MakePalette(TPixelGraphic& result, const TPixelGraphic& source, const TColorConversion& c) {
  // A result with 3 samples per pixel is true colour and gets no palette.
  if (result.BitCountNum() == 3) return false;
  switch (c.Palette) {
    case TPaletteChoice::kFixed: result.SetPaletteIdent(c.FixedPalette); return false;
    case TPaletteChoice::kSource: result.CopyPalette(source); return false;
    // Only this branch returns true, so OnPaletteOptimized and the one-table mapping run only
    // after an optimised palette.
    case TPaletteChoice::kOptimized: OptimizePalette(result, source, c.OptimizedCount, c.WithSystemColors); return true;
  }
  return false;
}

// Each palette entry of the source mapped once; no diffusion.
void MapPaletteOnce(TPixelGraphic& result, const TPixelGraphic& source) {
  std::uint8_t table[256];
  // Each of the 256 source indices is mapped once to the nearest result index. Every pixel then
  // costs one table lookup, with no error diffusion.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(result.ColorToIndex(source.ColorTableEntry(i)));
  for (int y = 0; y < result.Height(); ++y) {
    const std::uint8_t* from = source.ScanLine(y);
    std::uint8_t* to = result.ScanLine(y);
    for (int x = 0; x < result.Width(); ++x) to[x] = table[from[x]];
    // A true answer from Progress stops the loop and returns before Changed, leaving the remaining
    // rows unfinished.
    if (result.Progress(y, result.Height() - 1)) return;
  }
  result.Changed();
}

}  // namespace

TColorConversion FixedPaletteConversion(int bitCount, TPaletteIdent palette) {
  TColorConversion c;
  c.BitCount = bitCount;
  c.Palette = TPaletteChoice::kFixed;
  c.FixedPalette = palette;
  return c;
}

TColorConversion OptimizedPaletteConversion(int bitCount) {
  TColorConversion c;
  c.BitCount = bitCount;
  c.Palette = TPaletteChoice::kOptimized;
  // For example, 1 bit gives 2 colours, 4 bits give 16, and 8 bits give 252 with the 16 system
  // colours added. System colours are added only at 8 bits.
  c.OptimizedCount = bitCount == 1 ? 2 : bitCount == 4 ? 16 : 252;
  c.WithSystemColors = bitCount == 8;
  return c;
}

TColorConversion RequestedPaletteConversion(int bitCount, TPaletteIdent request) {
  // This request always asks for 252 colours with the system colours, whatever the bit count.
  if (request == pOptimized252Sys16) {
    TColorConversion c = OptimizedPaletteConversion(bitCount);
    c.OptimizedCount = 252;
    c.WithSystemColors = true;
    return c;
  }
  TColorConversion c = FixedPaletteConversion(bitCount, request);
  // For pSource only the choice changes to kSource; FixedPalette stays set to the request, and
  // kSource does not read it.
  if (request == pSource) c.Palette = TPaletteChoice::kSource;
  return c;
}

TConversionProgress ProgressOf(const TPixelGraphic& image) {
  return {image.OnProgress, image.OnProgressStart, image.OnProgressEnd, nullptr};
}

std::unique_ptr<TPixelGraphic> ConvertColorResolution(const TPixelGraphic& source, const TColorConversion& c,
                                                      const TConversionProgress& progress) {
  auto result = std::make_unique<TPixelGraphic>();
  result->OnProgress = progress.OnProgress;
  result->OnProgressStart = progress.OnProgressStart;
  result->OnProgressEnd = progress.OnProgressEnd;
  result->Gamma = source.Gamma;
  result->StretchMode = c.StretchMode;
  result->Dither = c.Dither;
  result->DitherErrorLimit = c.DitherErrorLimit;
  result->DitherErrorLimitAuto = c.DitherErrorLimitAuto;
  result->DitherErrorLimitSoft = c.DitherErrorLimitSoft;
  result->SetRGBWeighting(c.RGBWeighting);

  // kSameSize takes the source's size. For example, with Width = kSameSize and a 640-pixel-wide
  // source, the result is 640 wide.
  const int width = c.Width == c.kSameSize ? source.Width() : c.Width;
  const int height = c.Height == c.kSameSize ? source.Height() : c.Height;
  AllocateResult(*result, width, height, TPixelGraphic::BitCountToNum(c.BitCount), c.TinyWhenTooLarge);
  const bool optimized = MakePalette(*result, source, c);
  if (optimized && progress.OnPaletteOptimized) progress.OnPaletteOptimized();

  // The one-table path needs an optimised palette and an 8-bit source and result of the same size.
  // Otherwise the index table would not line up pixel for pixel.
  if (c.MapPaletteOnce && optimized && source.BitCount() == 8 && result->BitCount() == 8 &&
      source.Width() == result->Width() && source.Height() == result->Height()) {
    MapPaletteOnce(*result, source);
  } else {
    const int scaledWidth = c.ScaledWidth == c.kSameSize ? result->Width() : c.ScaledWidth;
    const int scaledHeight = c.ScaledHeight == c.kSameSize ? result->Height() : c.ScaledHeight;
    // The scaled source is drawn at (-Left, -Top), so result pixel (0, 0) holds scaled pixel
    // (Left, Top). For example, with Left = 100 and a 4000-pixel scaled width, result column 0
    // shows scaled column 100.
    result->StretchCopy(-c.Left, -c.Top, scaledWidth, scaledHeight, source, 0, 0, source.Width(), source.Height());
  }
  // The palette identity is found after filling, whatever palette choice was made.
  result->DeterminePaletteIdent();
  return result;
}

}  // namespace lumora
