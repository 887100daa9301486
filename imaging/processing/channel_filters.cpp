/*
 * Implements the five channel-table filters. Each filter holds three 256-entry tables.
 * SetFilterParams fills them from clamped parameters, FilterColor maps one colour at a time, and
 * MakeColorMap returns the row form, which gives the same colours. RGB and CMY reduce to plain
 * per-channel byte tables. YCbCr, HLS and HSV convert each colour into their model, look every
 * channel up with interpolation, convert back, and remember the results per colour.
 */
#include "imaging/processing/channel_filters.h"

#include <algorithm>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/color_maps.h"

namespace lumora {
namespace {

using TTables = std::array<TByteTable, 3>;

// Scales a byte channel to 0..1, the range the colour models work in.
double Channel(int v) { return v / 255.0; }

TColor YCbCrColor(const TTables& t, TColor c) {
  const TYCbCr m = RGBToYCbCr(Channel(GetRValue(c)), Channel(GetGValue(c)), Channel(GetBValue(c)));
  const double y = TableLookup(t[0], m.Y * 255) / 255;
  // Cb and Cr lie in about −0.5..0.5, so they are moved up by 0.5 into the table's 0..255 domain
  // and moved back afterwards; a Cb of 0 looks up position 127.5.
  const double cb = TableLookup(t[1], (m.Cb + 0.5) * 255) / 255 - 0.5;
  const double cr = TableLookup(t[2], (m.Cr + 0.5) * 255) / 255 - 0.5;
  return YCbCrToColor(y, cb, cr);
}

TColor HLSColor(const TTables& t, TColor c) {
  const THueColor m = RGBToHLS(Channel(GetRValue(c)), Channel(GetGValue(c)), Channel(GetBValue(c)));
  // An undefined hue, as for a grey, skips the hue table and stays undefined.
  double h = m.H == kUndefinedHue ? kUndefinedHue : TableHue(t[0], m.H);
  const double l = TableLookup(t[1], m.A * 255) / 255;
  double s = TableLookup(t[2], m.B * 255) / 255;
  // Zero saturation and an undefined hue are forced together because HLSToColor throws on zero
  // saturation with a defined hue. A grey under a +20 saturation shift therefore stays grey, and a
  // colour shifted to zero saturation loses its hue.
  if (s == 0 || h == kUndefinedHue) s = 0, h = kUndefinedHue;
  return HLSToColor(h, l, s);
}

TColor HSVColor(const TTables& t, TColor c) {
  const THueColor m = RGBToHSV(Channel(GetRValue(c)), Channel(GetGValue(c)), Channel(GetBValue(c)));
  double h = m.H == kUndefinedHue ? kUndefinedHue : TableHue(t[0], m.H);
  double s = TableLookup(t[1], m.A * 255) / 255;
  // The same pairing as in HLS, applied before the value lookup.
  if (s == 0 || h == kUndefinedHue) s = 0, h = kUndefinedHue;
  const double v = TableLookup(t[2], m.B * 255) / 255;
  return HSVToColor(h, s, v);
}

// The costly models: a memo over a copy of the tables, one per thread.
template <TColor (*kModel)(const TTables&, TColor)>
std::unique_ptr<TColorMap> MemoOf(const TTables& tables) {
  // The tables are captured by value, so each map owns its copy and filling new tables later does
  // not change it.
  auto model = [tables](TColor c) { return kModel(tables, c); };
  return std::make_unique<TColorMemoMap<decltype(model)>>(model);
}

// Clamps value to the range of parameter index in the given parameter table.
template <const auto& kTable>
int Clamped(int index, int value) {
  return int(ClampParam(kTable[index], value));
}

}  // namespace

// Each table starts as the identity, so a filter whose tables were never set returns every colour
// unchanged.
TXXXFilter::TXXXFilter() {
  for (TByteTable& t : Tables)
    for (int i = 0; i < 256; ++i) t[size_t(i)] = std::uint8_t(i);
}

TColor TRGBFilter::FilterColor(TColor c) {
  return RGBColor(Tables[0][size_t(GetRValue(c))], Tables[1][size_t(GetGValue(c))], Tables[2][size_t(GetBValue(c))]);
}

std::unique_ptr<TColorMap> TRGBFilter::MakeColorMap() {
  TChannelTables t;
  std::copy(Tables[0].begin(), Tables[0].end(), t.red);
  std::copy(Tables[1].begin(), Tables[1].end(), t.green);
  std::copy(Tables[2].begin(), Tables[2].end(), t.blue);
  return std::make_unique<TChannelTablesMap>(t);
}

TColor TCMYFilter::FilterColor(TColor c) {
  const int cyan = 255 - GetRValue(c), magenta = 255 - GetGValue(c), yellow = 255 - GetBValue(c);
  // Each channel is complemented, looked up and complemented again. With a +10 shift (25), red 200
  // becomes cyan 55, then 80, then red 175.
  return RGBColor(255 - Tables[0][size_t(cyan)], 255 - Tables[1][size_t(magenta)], 255 - Tables[2][size_t(yellow)]);
}

std::unique_ptr<TColorMap> TCMYFilter::MakeColorMap() {
  TChannelTables t;
  for (int i = 0; i < 256; ++i) {
    // Bakes the same complement, lookup and complement step into a table for each byte value, so
    // the row map gives what FilterColor gives.
    t.red[i] = std::uint8_t(255 - Tables[0][size_t(255 - i)]);
    t.green[i] = std::uint8_t(255 - Tables[1][size_t(255 - i)]);
    t.blue[i] = std::uint8_t(255 - Tables[2][size_t(255 - i)]);
  }
  return std::make_unique<TChannelTablesMap>(t);
}

TColor TYCbCrFilter::FilterColor(TColor c) { return YCbCrColor(Tables, c); }
std::unique_ptr<TColorMap> TYCbCrFilter::MakeColorMap() { return MemoOf<YCbCrColor>(Tables); }

TColor THLSFilter::FilterColor(TColor c) { return HLSColor(Tables, c); }
std::unique_ptr<TColorMap> THLSFilter::MakeColorMap() { return MemoOf<HLSColor>(Tables); }

TColor THSVFilter::FilterColor(TColor c) { return HSVColor(Tables, c); }
std::unique_ptr<TColorMap> THSVFilter::MakeColorMap() { return MemoOf<HSVColor>(Tables); }

TByteTable ChannelShiftTable(int percent) {
  TByteTable t;
  // Integer division truncates towards zero: −10 percent gives −2550 / 100 = −25 and 33 percent
  // gives 84; results are then clamped per entry.
  const int shift = int(std::int64_t(percent) * 255 / 100);
  for (int i = 0; i < 256; ++i) t[size_t(i)] = std::uint8_t(std::clamp(i + shift, 0, 255));
  return t;
}

TByteTable HueTurnTable(int degrees) {
  TByteTable t;
  // One full turn is 256 steps, so 90° gives 64 and −90° gives −64.
  const int turn = int(std::int64_t(degrees) * 256 / 360);
  for (int i = 0; i < 256; ++i) {
    int n = (i + turn) % 256;
    // C++ % keeps the sign of the dividend, so a negative remainder is brought back into 0..255 by
    // adding 256.
    if (n < 0) n += 256;
    t[size_t(i)] = std::uint8_t(n);
  }
  return t;
}

void SetFilterParams(TRGBFilter& f, const TRGBParams& p) {
  f.Tables = {ChannelShiftTable(Clamped<kRGBParams>(0, p.Red)), ChannelShiftTable(Clamped<kRGBParams>(1, p.Green)),
              ChannelShiftTable(Clamped<kRGBParams>(2, p.Blue))};
}

void SetFilterParams(TCMYFilter& f, const TCMYParams& p) {
  f.Tables = {ChannelShiftTable(Clamped<kCMYParams>(0, p.Cyan)),
              ChannelShiftTable(Clamped<kCMYParams>(1, p.Magenta)),
              ChannelShiftTable(Clamped<kCMYParams>(2, p.Yellow))};
}

void SetFilterParams(TYCbCrFilter& f, const TYCbCrParams& p) {
  f.Tables = {ChannelShiftTable(Clamped<kYCbCrParams>(0, p.Y)), ChannelShiftTable(Clamped<kYCbCrParams>(1, p.Cb)),
              ChannelShiftTable(Clamped<kYCbCrParams>(2, p.Cr))};
}

void SetFilterParams(THLSFilter& f, const THLSParams& p) {
  f.Tables = {HueTurnTable(Clamped<kHLSParams>(0, p.H)), ChannelShiftTable(Clamped<kHLSParams>(1, p.L)),
              ChannelShiftTable(Clamped<kHLSParams>(2, p.S))};
}

void SetFilterParams(THSVFilter& f, const THSVParams& p) {
  f.Tables = {HueTurnTable(Clamped<kHSVParams>(0, p.H)), ChannelShiftTable(Clamped<kHSVParams>(1, p.S)),
              ChannelShiftTable(Clamped<kHSVParams>(2, p.V))};
}

void ApplyRGB(TPixelGraphic& image, const TRGBParams& params) { ApplyInPlace<TRGBFilter>(image, params); }
void ApplyCMY(TPixelGraphic& image, const TCMYParams& params) { ApplyInPlace<TCMYFilter>(image, params); }
void ApplyYCbCr(TPixelGraphic& image, const TYCbCrParams& params) { ApplyInPlace<TYCbCrFilter>(image, params); }
void ApplyHLS(TPixelGraphic& image, const THLSParams& params) { ApplyInPlace<THLSFilter>(image, params); }
void ApplyHSV(TPixelGraphic& image, const THSVParams& params) { ApplyInPlace<THSVFilter>(image, params); }

}  // namespace lumora
