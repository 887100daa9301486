#pragma once
// The pixel effects: colour and monochrome noise, spray paint, emboss, mosaic, fisheye
// and swirl, on 24-bit pictures seen through TFastBMP. Each has a parameter struct and a
// parameter table (for the effect dialog and `lumora-cli --effect`); the noises and the
// spray draw from the program-wide random source in pixel order.
#include "imaging/processing/fast_bmp.h"
#include "imaging/processing/filter_params.h"

namespace lumora {

// ---- Parameter tables ----
inline constexpr TFilterParam kNoiseParams[] = {
    {.name = "amount", .scale = TSliderScale::Percent, .min = 0, .max = 100, .defaultValue = 20, .step = 1,
     .note = "spread of the random change of each channel"}};
inline constexpr TFilterParam kSprayParams[] = {
    {.name = "amount", .scale = TSliderScale::Percent, .min = 0, .max = 100, .defaultValue = 10, .step = 1,
     .note = "largest distance in pixels a pixel is taken from"}};
inline constexpr TFilterParam kMosaicParams[] = {
    {.name = "x", .control = TParamControl::Fixed, .min = 0, .max = 65535, .defaultValue = 8,
     .note = "block width in pixels (below 1: nothing happens)", .dialogMin = 0, .dialogMax = 100},
    {.name = "y", .control = TParamControl::Fixed, .min = 0, .max = 65535, .defaultValue = 8,
     .note = "block height in pixels (below 1: nothing happens)", .dialogMin = 0, .dialogMax = 100}};
inline constexpr TFilterParam kFisheyeParams[] = {
    {.name = "amount", .scale = TSliderScale::Hundredths, .min = 0.01, .max = 100, .defaultValue = 1,
     .note = "radius of the lens in picture widths", .dialogMin = 0.1, .dialogMax = 3}};
inline constexpr TFilterParam kSwirlParams[] = {
    {.name = "amount", .control = TParamControl::Fixed, .min = -1000000, .max = 1000000, .defaultValue = 100,
     .note = "pixels of radius per radian of twist (0: nothing happens)", .dialogMin = -1000, .dialogMax = 1000}};

struct TNoiseParams {
  int Amount = int(DefaultOf(kNoiseParams, "amount"));
};
struct TSprayParams {
  int Amount = int(DefaultOf(kSprayParams, "amount"));
};
struct TMosaicParams {
  int XBlock = int(DefaultOf(kMosaicParams, "x"));
  int YBlock = int(DefaultOf(kMosaicParams, "y"));
};
struct TFisheyeParams {
  float Amount = float(DefaultOf(kFisheyeParams, "amount"));
};
struct TSwirlParams {
  int Amount = int(DefaultOf(kSwirlParams, "amount"));
};

// ---- The effects on buffers ----
// Every channel c := Clamp(c + Random(Amount) - Amount div 2), one draw per channel.
void AddColorNoise(TFastBMP& buffer, int amount);
// One draw d = Random(Amount) - Amount div 2 per pixel, added to all its channels.
void AddMonoNoise(TFastBMP& buffer, int amount);
// Each channel (p + 255 - q) div 2, q the lower-right neighbour before the effect.
void Emboss(TFastBMP& buffer);
// Blocks of XBlock x YBlock filled with the pixel at (ceil(XBlock/2), ceil(YBlock/2))
// into the block (clamped to the picture) as it was before the effect.
void Mosaic(TFastBMP& buffer, int xBlock, int yBlock);
// Dest(x, y) := Source at a random offset of at most r < Amount in each direction.
void Spray(const TFastBMP& source, TFastBMP& dest, int amount);
// A lens of radius Amount * Width magnifying the centre twice. Pixels at or beyond the
// radius (where the lens formula has no finite answer) keep the source's pixel.
void Fisheye(const TFastBMP& source, TFastBMP& dest, float amount);
// A twist of r / Amount radians at radius r plus a quarter turn counter-clockwise;
// Amount 0 copies the source.
void Swirl(const TFastBMP& source, TFastBMP& dest, int amount);

// ---- The effects on pictures (made 24-bit first), as the command line runs them ----
// Values are clamped to the tables' ranges.
void ApplyColorNoise(TPixelGraphic& image, const TNoiseParams& params);
void ApplyMonoNoise(TPixelGraphic& image, const TNoiseParams& params);
void ApplySpray(TPixelGraphic& image, const TSprayParams& params);
void ApplyEmboss(TPixelGraphic& image);
void ApplyMosaic(TPixelGraphic& image, const TMosaicParams& params);
void ApplyFisheye(TPixelGraphic& image, const TFisheyeParams& params);
void ApplySwirl(TPixelGraphic& image, const TSwirlParams& params);

// Turns an indexed picture into a 24-bit one of the same colours (24-bit ones stay).
void MakeTrueColor(TPixelGraphic& image);

}  // namespace lumora
