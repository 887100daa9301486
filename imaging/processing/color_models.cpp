/*
 * Converts between RGB and the YCbCr, HLS and HSV models, with channels in 0..1 and hues in
 * degrees, and interpolates the 256-entry tables that the channel filters use. Each conversion
 * back to a colour rounds its channels through RoundToChannel. A grey comes out with hue
 * kUndefinedHue and saturation 0. HLSToColor and HSVToColor throw EPGSaturationHue when they get
 * zero saturation with a defined hue.
 */
#include "imaging/processing/color_models.h"

#include <algorithm>
#include <cmath>

#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/processing/filter_math.h"

namespace lumora {
namespace {

TColor ChannelsToColor(double r, double g, double b) {
  return RGBColor(RoundToChannel(r * 255), RoundToChannel(g * 255), RoundToChannel(b * 255));
}

// The hue of a colour with mx > mn, 0 <= H < 360.
double HueOf(double r, double g, double b, double mx, double d) {
  const double rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
  double h;
  // Each branch measures the distance from the maximum channel; pure red (1, 0, 0) gives bc = gc =
  // 1 and so a hue of 0.
  if (r == mx) h = bc - gc;
  else if (g == mx) h = 2 + rc - bc;
  else h = 4 + gc - rc;
  h = h * 60;
  if (h < 0) h = h + 360;
  return h;
}

[[noreturn]] void SaturationHueFault() { throw EPGSaturationHue(PGMessage(msgSaturationHue)); }

}  // namespace

double TableLookup(const TByteTable& table, double f) {
  f = std::clamp(f, 0.0, 255.0);
  const int p = int(std::floor(f));
  // At f = 255 there is no next entry, so only entry 255 is read; p + 1 never passes the end.
  if (p > 254) return table[size_t(p)];
  // Linear interpolation between neighbours; f = 10.25 gives 0.75 · t[10] + 0.25 · t[11].
  return (1 - (f - p)) * table[size_t(p)] + (f - p) * table[size_t(p) + 1];
}

double TableHue(const TByteTable& table, double hue) {
  // Maps a hue of 0..360 onto 0..256, offset by 180°: hue 0 falls at 128, and hue 180 reaches 256
  // and wraps to 0.
  double hf = (hue + 180) * 256 / 360;
  if (hf >= 256) hf = hf - 256;
  const int p = std::clamp(int(std::floor(hf)), 0, 255);  // within 0..255 already for hues 0..360
  const int a = table[size_t(p)];
  int b = p == 255 ? table[0] : table[size_t(p) + 1];
  // When the two neighbouring entries lie on opposite sides of the wrap, one is moved by a whole
  // turn so the interpolation takes the short way; a = 250 and b = 3 become 250 and 259.
  if (a - b > 128) b += 256;
  else if (a - b < -128) b -= 256;
  // Converts back to degrees, undoes the 180° offset and wraps the result into 0..360.
  double h = ((1 - (hf - p)) * a + (hf - p) * b) * 360 / 256 - 180;
  while (h < 0) h = h + 360;
  while (h >= 360) h = h - 360;
  return h;
}

TYCbCr RGBToYCbCr(double r, double g, double b) {
  return {0.299 * r + 0.587 * g + 0.114 * b, -0.169 * r - 0.331 * g + 0.5 * b, 0.5 * r - 0.419 * g - 0.081 * b};
}

TColor YCbCrToColor(double y, double cb, double cr) {
  return ChannelsToColor(y + 1.403 * cr, y - 0.344 * cb - 0.714 * cr, y + 1.773 * cb);
}

THueColor RGBToHLS(double r, double g, double b) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  if (mx == mn) return {kUndefinedHue, l, 0};
  const double d = mx - mn;
  // The divisor depends on the lightness half, which keeps s within 0..1 for both dark and light
  // colours.
  const double s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  return {HueOf(r, g, b, mx, d), l, s};
}

TColor HLSToColor(double h, double l, double s) {
  if (s == 0) {
    if (h != kUndefinedHue) SaturationHueFault();
    return ChannelsToColor(l, l, l);
  }
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  auto value = [&](double v) {
    if (v > 360) v = v - 360;
    if (v < 0) v = v + 360;
    if (v < 60) return m1 + (m2 - m1) * v / 60;
    if (v < 180) return m2;
    if (v < 240) return m1 + (m2 - m1) * (240 - v) / 60;
    return m1;
  };
  return ChannelsToColor(value(h + 120), value(h), value(h - 120));
}

THueColor RGBToHSV(double r, double g, double b) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double s = mx != 0 ? (mx - mn) / mx : 0;
  // Black (mx = 0) and any grey get zero saturation and an undefined hue.
  if (s == 0) return {kUndefinedHue, s, mx};
  return {HueOf(r, g, b, mx, mx - mn), s, mx};
}

TColor HSVToColor(double h, double s, double v) {
  if (s == 0) {
    if (h != kUndefinedHue) SaturationHueFault();
    return ChannelsToColor(v, v, v);
  }
  while (h >= 360) h = h - 360;
  const double sector = h / 60;
  const int i = int(std::floor(sector));
  const double f = sector - i;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return ChannelsToColor(v, t, p);
    case 1: return ChannelsToColor(q, v, p);
    case 2: return ChannelsToColor(p, v, t);
    case 3: return ChannelsToColor(p, q, v);
    case 4: return ChannelsToColor(t, p, v);
    default: return ChannelsToColor(v, p, q);
  }
}

}  // namespace lumora
