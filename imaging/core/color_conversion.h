#pragma once
// The colour-resolution conversion: a new picture of N bits with palette P made from a
// source S by one (resampling) copy. The save fallback, lumora-cli's colour options, the
// editor's Color Resolution, the file dialog's preview and the viewer's display copies
// all make their pictures here, so they agree to the byte.
#include <cstdint>
#include <functional>
#include <memory>

#include "imaging/core/pixel_graphic.h"

namespace lumora {

// Where the palette of an indexed result comes from.
enum class TPaletteChoice : std::uint8_t {
  kFixed,      // one of the fixed palettes (FixedPalette)
  kOptimized,  // made for the source's colours (OptimizePalette)
  kSource,     // the source's own palette
};

struct TColorConversion {
  int BitCount = 24;  // 1, 4, 8 or 24; a 24-bit result has no palette
  TPaletteChoice Palette = TPaletteChoice::kOptimized;
  TPaletteIdent FixedPalette = pNone;  // with kFixed
  int OptimizedCount = 252;            // with kOptimized: colours made for the source,
  bool WithSystemColors = true;        // then the 16 system colours
  // The result is Width x Height (kSameSize: the source's size). The source is scaled to
  // ScaledWidth x ScaledHeight (kSameSize: the result's size) and the result holds that
  // scaled picture's part from (Left, Top), so a viewer can build only the visible part.
  static constexpr int kSameSize = -1;
  int Width = kSameSize, Height = kSameSize;
  int ScaledWidth = kSameSize, ScaledHeight = kSameSize;
  int Left = 0, Top = 0;
  TStretchMode StretchMode = smPrecise;
  // Colour mapping of the result.
  bool Dither = true;
  std::uint8_t DitherErrorLimit = 32;
  bool DitherErrorLimitAuto = true;
  bool DitherErrorLimitSoft = true;
  bool RGBWeighting = true;
  // Display copies: after an optimised palette, an 8-bit source of the result's size is
  // mapped entry by entry through one table (no error diffusion).
  bool MapPaletteOnce = false;
  // Display copies: a result that cannot be allocated at its size is made 1 x 1, so a
  // huge zoom shows a blank box instead of failing.
  bool TinyWhenTooLarge = false;
};

// The conversion to a fixed palette, and to the optimised palette of a pixel format:
// 2 colours for 1 bit, 16 for 4 bits, 252 and the 16 system colours for 8 bits.
TColorConversion FixedPaletteConversion(int bitCount, TPaletteIdent palette);
TColorConversion OptimizedPaletteConversion(int bitCount);
// A viewer's palette request: pOptimized252Sys16, pSource or a fixed identity.
TColorConversion RequestedPaletteConversion(int bitCount, TPaletteIdent request);

// How a conversion reports while it works. The result carries the handlers (and keeps
// them); OnPaletteOptimized runs after an optimised palette was made, a long step of
// its own.
struct TConversionProgress {
  TPGProgressEvent OnProgress;
  TNotifyEvent OnProgressStart;
  TNotifyEvent OnProgressEnd;
  std::function<void()> OnPaletteOptimized;
};
// The handlers of a picture, for a conversion that reports as that picture does.
TConversionProgress ProgressOf(const TPixelGraphic& image);

// The converted picture. It keeps the source's gamma; its palette identity is
// determined afresh. A step stopped through OnProgress leaves its rows unfinished.
std::unique_ptr<TPixelGraphic> ConvertColorResolution(const TPixelGraphic& source, const TColorConversion& conversion,
                                                      const TConversionProgress& progress = {});

}  // namespace lumora
