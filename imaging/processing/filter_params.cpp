/*
 * Converts between a parameter's value and its slider position, and builds the texts a dialog
 * shows. ClampParam brings a value into range. SliderPosition maps it through RawPosition by scale
 * and holds it to SliderMin/SliderMax, SliderValue maps a position back, and SliderText and
 * SliderLabels format positions.
 */
#include "imaging/processing/filter_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imaging/core/messages.h"
#include "imaging/processing/filter_math.h"

namespace lumora {
namespace {

// The position before it is held to the slider's ends.
double RawPosition(const TFilterParam& param, double value) {
  switch (param.scale) {
    // Example: 1 gives 0, 5 gives 100, and 0.2 gives -100.
    case TSliderScale::PowerOfFive: return RoundEven(std::log(value) * 100 / std::log(5.0));
    case TSliderScale::Hundredths: return RoundEven(value * 100);
    case TSliderScale::Tenths: return RoundEven(value * 10);
    default: return RoundEven(value);
  }
}

// "+25" / "±0" / "-25" followed by the unit.
std::string SignedText(int position, const std::string& unit) {
  // Zero takes the plus-minus message as its sign rather than "+".
  if (position == 0) return PGMessage(msgPlusMinus) + "0" + unit;
  return (position > 0 ? "+" : "") + std::to_string(position) + unit;
}

// Equal ends, such as the default 0 and 0, mean there is no separate dialog range.
bool HasDialogRange(const TFilterParam& param) { return param.dialogMin != param.dialogMax; }

std::string TwoDecimals(double value) {
  char text[64];
  // The value is rounded to hundredths, ties to even, before printing: 0.2 prints as "0.20".
  std::snprintf(text, sizeof text, "%.2f", RoundEven(value * 100) / 100);
  return text;
}

// Up to 15 significant digits, no trailing zeros: "0.7", "3", "10".
std::string ShortestText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

bool TakesFraction(const TFilterParam& param) {
  return param.control == TParamControl::Slider &&
         (param.scale == TSliderScale::PowerOfFive || param.scale == TSliderScale::Hundredths ||
          param.scale == TSliderScale::Tenths);
}

double ClampParam(const TFilterParam& param, double value) {
  // NaN yields the default as given, without clamping or rounding.
  if (std::isnan(value)) return param.defaultValue;
  if (param.control == TParamControl::Slider && param.scale == TSliderScale::SignedDegrees) {
    const double turn = param.max - param.min;
    if (!std::isfinite(value)) return param.defaultValue;
    // Example with -180..180: the turn is 360, 450 becomes 90 and 190 becomes -170. Infinity has
    // no remainder, which is why it takes the default just above.
    value = std::fmod(value, turn);  // exact; the same as taking whole turns off one by one
    while (value > param.max) value -= turn;
    while (value < param.min) value += turn;
  }
  value = std::clamp(value, param.min, param.max);
  // Whole-number parameters, check boxes and radio pairs included, round ties to even: 2.5 becomes
  // 2.
  return TakesFraction(param) ? value : RoundEven(value);
}

int SliderMin(const TFilterParam& param) {
  return int(RawPosition(param, HasDialogRange(param) ? param.dialogMin : param.min));
}
int SliderMax(const TFilterParam& param) {
  return int(RawPosition(param, HasDialogRange(param) ? param.dialogMax : param.max));
}

int SliderPosition(const TFilterParam& param, double value) {
  const double position = RawPosition(param, ClampParam(param, value));
  // The value is clamped twice: first to the value range, then to the slider's range where the
  // dialog range is narrower.
  return std::clamp(int(position), SliderMin(param), SliderMax(param));
}

double SliderValue(const TFilterParam& param, int position) {
  switch (param.scale) {
    // Example: position -100 gives 0.2, and 0 gives 1.
    case TSliderScale::PowerOfFive: return Power(5, position / 100.0);
    case TSliderScale::Hundredths: return position * 0.01;
    case TSliderScale::Tenths: return position * 0.1;
    default: return position;
  }
}

std::string SliderText(const TFilterParam& param, int position) {
  switch (param.scale) {
    case TSliderScale::SignedPercent: return SignedText(position, "%");
    case TSliderScale::SignedDegrees: return SignedText(position, PGMessage(msgDegree));
    case TSliderScale::Percent: return std::to_string(position) + "%";
    case TSliderScale::Tenths: return ShortestText(SliderValue(param, position));
    // PowerOfFive and Hundredths land here with two decimals.
    default: return TwoDecimals(SliderValue(param, position));
  }
}

TSliderLabels SliderLabels(const TFilterParam& param) {
  // Only signed and power-of-five sliders show a middle text, the text of position 0, such as
  // "1.00".
  const bool hasMiddle = param.scale != TSliderScale::Hundredths && param.scale != TSliderScale::Percent &&
                         param.scale != TSliderScale::Tenths;
  auto end = [&](std::string_view label, int position) {
    // An empty end label falls back to the text of that end's position.
    return label.empty() ? SliderText(param, position) : std::string(label);
  };
  return {end(param.endLabels[0], SliderMin(param)), hasMiddle ? SliderText(param, 0) : std::string(),
          end(param.endLabels[1], SliderMax(param))};
}

}  // namespace lumora
