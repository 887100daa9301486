#pragma once
// The colour models of the filters, in double precision with the operations in the
// order written: YCbCr, HLS and HSV conversions, the interpolating table look-up, and
// the hue's way through its table. Channels are 0..1, hue in degrees 0..360.
#include <array>
#include <cstdint>

#include "imaging/core/pg_types.h"

namespace lumora {

using TByteTable = std::array<std::uint8_t, 256>;

// The hue of a grey, which has none.
constexpr double kUndefinedHue = 1e10;

// T at the real position f (clamped to 0..255), interpolated between the entries beside it.
double TableLookup(const TByteTable& table, double f);

// The hue through its table, which maps hue positions (0 = -180 degrees, 128 = 0,
// 255 = +178.6) to hue positions: interpolated the short way round, result 0 <= h < 360.
double TableHue(const TByteTable& table, double hue);

struct TYCbCr {
  double Y, Cb, Cr;
};
TYCbCr RGBToYCbCr(double r, double g, double b);
// The colour of a YCbCr triple, rounded and clamped.
TColor YCbCrToColor(double y, double cb, double cr);

struct THueColor {
  double H, A, B;  // hue, then lightness and saturation (HLS) or saturation and value (HSV)
};
THueColor RGBToHLS(double r, double g, double b);
// Raises EPGSaturationHue for saturation 0 with a defined hue.
TColor HLSToColor(double h, double l, double s);
THueColor RGBToHSV(double r, double g, double b);
TColor HSVToColor(double h, double s, double v);

}  // namespace lumora
