#pragma once
// The filters of the three channels of a colour model: RGB, CMY, YCbCr, HLS and HSV. Each
// channel goes through a table of 256 entries; the parameters shift a channel by a
// percentage of its range, or turn the hue by degrees.
#include <array>
#include <string_view>

#include "imaging/core/messages.h"
#include "imaging/processing/color_models.h"
#include "imaging/processing/filter_params.h"
#include "imaging/processing/pg_filter.h"

namespace lumora {

// A channel shift, -100..+100 percent.
constexpr TFilterParam ChannelShiftParam(std::string_view name, int caption) {
  return {.name = name, .caption = caption, .min = -100, .max = 100, .step = 10, .labelWidth = 14};
}
// A hue turn, -180..+180 degrees; other angles wrap by whole turns.
constexpr TFilterParam HueTurnParam(std::string_view name, int caption) {
  return {.name = name, .caption = caption, .scale = TSliderScale::SignedDegrees, .min = -180, .max = 180,
          .step = 15, .labelWidth = 14};
}

inline constexpr TFilterParam kRGBParams[] = {
    ChannelShiftParam("r", msgRed), ChannelShiftParam("g", msgGreen), ChannelShiftParam("b", msgBlue)};
inline constexpr TFilterParam kCMYParams[] = {
    ChannelShiftParam("c", msgCyan), ChannelShiftParam("m", msgMagenta), ChannelShiftParam("y", msgYellow)};
inline constexpr TFilterParam kYCbCrParams[] = {
    ChannelShiftParam("y", msgLuma), ChannelShiftParam("cb", msgCb), ChannelShiftParam("cr", msgCr)};
inline constexpr TFilterParam kHLSParams[] = {
    HueTurnParam("h", msgHue), ChannelShiftParam("l", msgLightness), ChannelShiftParam("s", msgSaturation)};
inline constexpr TFilterParam kHSVParams[] = {
    HueTurnParam("h", msgHue), ChannelShiftParam("s", msgSaturation), ChannelShiftParam("v", msgValue)};

inline constexpr TFilterInfo kRGBFilterInfo{"rgb", msgRGBFilter, true, kRGBParams};
inline constexpr TFilterInfo kCMYFilterInfo{"cmy", msgCMYFilter, true, kCMYParams};
inline constexpr TFilterInfo kYCbCrFilterInfo{"ycbcr", msgYCbCrFilter, true, kYCbCrParams};
inline constexpr TFilterInfo kHLSFilterInfo{"hls", msgHLSFilter, true, kHLSParams};
inline constexpr TFilterInfo kHSVFilterInfo{"hsv", msgHSVFilter, true, kHSVParams};

struct TRGBParams {
  int Red = int(DefaultOf(kRGBParams, "r"));
  int Green = int(DefaultOf(kRGBParams, "g"));
  int Blue = int(DefaultOf(kRGBParams, "b"));
  bool operator==(const TRGBParams&) const = default;
};

struct TCMYParams {
  int Cyan = int(DefaultOf(kCMYParams, "c"));
  int Magenta = int(DefaultOf(kCMYParams, "m"));
  int Yellow = int(DefaultOf(kCMYParams, "y"));
  bool operator==(const TCMYParams&) const = default;
};

struct TYCbCrParams {
  int Y = int(DefaultOf(kYCbCrParams, "y"));
  int Cb = int(DefaultOf(kYCbCrParams, "cb"));
  int Cr = int(DefaultOf(kYCbCrParams, "cr"));
  bool operator==(const TYCbCrParams&) const = default;
};

struct THLSParams {
  int H = int(DefaultOf(kHLSParams, "h"));
  int L = int(DefaultOf(kHLSParams, "l"));
  int S = int(DefaultOf(kHLSParams, "s"));
  bool operator==(const THLSParams&) const = default;
};

struct THSVParams {
  int H = int(DefaultOf(kHSVParams, "h"));
  int S = int(DefaultOf(kHSVParams, "s"));
  int V = int(DefaultOf(kHSVParams, "v"));
  bool operator==(const THSVParams&) const = default;
};

// The three channel tables, in the order of the model's name (R, G, B; C, M, Y; Y, Cb,
// Cr; H, L, S; H, S, V); the identity until set. The dialogs fill them through
// SetFilterParams.
class TXXXFilter : public TBuiltinPointFilter {
 public:
  TXXXFilter();
  std::array<TByteTable, 3> Tables;
};

class TRGBFilter : public TXXXFilter {
 public:
  TColor FilterColor(TColor color) override;

 protected:
  std::unique_ptr<TColorMap> MakeColorMap() override;
};

class TCMYFilter : public TXXXFilter {
 public:
  TColor FilterColor(TColor color) override;

 protected:
  std::unique_ptr<TColorMap> MakeColorMap() override;
};

class TYCbCrFilter : public TXXXFilter {
 public:
  TColor FilterColor(TColor color) override;

 protected:
  std::unique_ptr<TColorMap> MakeColorMap() override;
};

class THLSFilter : public TXXXFilter {
 public:
  TColor FilterColor(TColor color) override;

 protected:
  std::unique_ptr<TColorMap> MakeColorMap() override;
};

class THSVFilter : public TXXXFilter {
 public:
  TColor FilterColor(TColor color) override;

 protected:
  std::unique_ptr<TColorMap> MakeColorMap() override;
};

// Table i + (P · 255) div 100 clamped to 0..255 (div truncates towards zero), for a
// shift of P percent.
TByteTable ChannelShiftTable(int percent);
// Table i + (P · 256) div 360 brought into 0..255 by whole turns, for a turn of P degrees.
TByteTable HueTurnTable(int degrees);

// The tables of the parameters (clamped, the hue wrapped).
void SetFilterParams(TRGBFilter& filter, const TRGBParams& params);
void SetFilterParams(TCMYFilter& filter, const TCMYParams& params);
void SetFilterParams(TYCbCrFilter& filter, const TYCbCrParams& params);
void SetFilterParams(THLSFilter& filter, const THLSParams& params);
void SetFilterParams(THSVFilter& filter, const THSVParams& params);

// Filter the picture in place (an indexed picture through its palette).
void ApplyRGB(TPixelGraphic& image, const TRGBParams& params);
void ApplyCMY(TPixelGraphic& image, const TCMYParams& params);
void ApplyYCbCr(TPixelGraphic& image, const TYCbCrParams& params);
void ApplyHLS(TPixelGraphic& image, const THLSParams& params);
void ApplyHSV(TPixelGraphic& image, const THSVParams& params);

}  // namespace lumora
