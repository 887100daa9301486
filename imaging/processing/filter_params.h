#pragma once
// Parameters of the filters as data. Every filter declares one table of its parameters
// (name, caption, range, default, slider step) next to its parameter struct; its dialog
// builds its rows from the table, the library clamps values against it, and `lumora-cli`
// parses and lists the filter's options from it.
//
// Values are in the parameter's own unit (percent, degrees, a factor, a standard
// deviation); a dialog slider works in whole positions, which the slider scale turns
// into values and into the texts the dialog shows.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumora {

// How a parameter is set in its filter's dialog.
enum class TParamControl : std::uint8_t {
  Slider,     // a slider row
  CheckBox,   // the check box: 0 unchecked, 1 checked
  RadioPair,  // the two radio buttons: 0 when the first is checked, 1 for the second
  Fixed,      // not in the dialog: set by the program that owns the dialog, or on the command line
};

// How a slider position becomes the value, and how it is shown.
enum class TSliderScale : std::uint8_t {
  SignedPercent,  // value = position; "+25%", "±0%", "-25%"
  SignedDegrees,  // value = position; "+90°", "±0°", "-90°"; values wrap by whole turns
  PowerOfFive,    // value = 5^(position / 100); two decimals: "0.20", "1.00", "5.00"
  Hundredths,     // value = position · 0.01; two decimals: "0.75"
  Percent,        // value = position; "50%"
  Tenths,         // value = position · 0.1; as few digits as the value needs: "0.7", "3", "10"
};

struct TFilterParam {
  std::string_view name;  // key on the command line (--filter hsv:h=180)
  int caption = 0;        // message number of the dialog caption (radio pair: of the group; 0 none)
  TParamControl control = TParamControl::Slider;
  TSliderScale scale = TSliderScale::SignedPercent;  // sliders only
  double min = 0, max = 0;  // range of the value
  double defaultValue = 0;  // a slider's mark sits at the default's position
  int step = 0;             // slider: distance between ticks, in positions
  int labelWidth = 0;       // slider: width of the caption column in the dialog, pixels
  std::array<int, 2> choiceCaptions = {0, 0};          // radio pair: message numbers of the buttons
  std::span<const std::string_view> choiceNames = {};  // command line: names of the values 0, 1, ...
  std::string_view note = {};  // what a parameter outside the dialog means (lists of the command line)
  // The slider's own range in a dialog where it differs from the value range (both 0: the
  // value range). The library and the command line take the whole value range.
  double dialogMin = 0, dialogMax = 0;
  // Dialog texts given as text rather than message numbers (the effect dialogs): the
  // caption, and the texts under the slider's ends (empty: the ends' values).
  std::string_view label = {};
  std::array<std::string_view, 2> endLabels = {};
};

struct TFilterInfo {
  std::string_view name;  // --filter NAME
  int title = 0;          // message number of the dialog title
  bool preview = false;   // the dialog shows a live preview
  std::span<const TFilterParam> params;
};

// Width of a slider row's value label in the dialogs, pixels.
constexpr int kSliderValueWidth = 32;

// The default of the named parameter, for the initial values of the parameter structs.
consteval double DefaultOf(std::span<const TFilterParam> table, std::string_view name) {
  for (const TFilterParam& p : table)
    if (p.name == name) return p.defaultValue;
  throw "no such parameter";  // a compile-time error
}

// The named parameter of a table.
constexpr const TFilterParam& ParamNamed(std::span<const TFilterParam> table, std::string_view name) {
  for (const TFilterParam& p : table)
    if (p.name == name) return p;
  throw "no such parameter";  // a compile-time error in constant evaluation
}

// Whether the parameter takes values between whole numbers (two-decimal and power sliders).
bool TakesFraction(const TFilterParam& param);

// The value brought into the parameter's range: hue-like degrees by adding or subtracting
// whole turns as often as needed, everything else clamped.
double ClampParam(const TFilterParam& param, double value);

// Slider position of a value (clamped first, then held to the slider's range):
// Round(value) for whole numbers, Round(value · 10) for tenths, Round(value · 100) for
// hundredths, Round(ln(value) · 100 / ln 5) for powers of five; Round is to the nearest,
// ties to even. The slider's range is the dialog range where the table gives one.
int SliderPosition(const TFilterParam& param, double value);
int SliderMin(const TFilterParam& param);
int SliderMax(const TFilterParam& param);
// The value a slider position stands for (exact: no rounding to the shown decimals).
double SliderValue(const TFilterParam& param, int position);
// The value label of a position: "+25%", "±0%", "-25%", "+90°", "0.20", "0.75", "50%",
// "0.7".
std::string SliderText(const TFilterParam& param, int position);

// The texts under a slider's left end, middle and right end: the texts of the lowest and
// highest positions (or the table's end labels), and in the middle the text of position 0
// for signed and power sliders (empty for the others).
struct TSliderLabels {
  std::string min, mid, max;
};
TSliderLabels SliderLabels(const TFilterParam& param);

}  // namespace lumora
