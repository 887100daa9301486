// Filter options of `convert`: --filter NAME[:PARAM=VALUE,...] for every filter of the
// library's filter tables, --convolve for a kernel of the user's; and the `filters`
// command, which lists the tables.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "imaging/core/messages.h"
#include "imaging/processing/conv_filter.h"
#include "imaging/processing/filter_registry.h"

namespace lumora::cli {
namespace {

// Always returns at least one part: "" gives one empty part and "a,,b" gives "a", "", "b". When no
// separator is left, at is npos, and substr then takes the rest of the text.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// Succeeds only when strtod consumes the whole text and the value is finite, so "", "3x", "inf"
// and "nan" all fail.
bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(value);
}

// %g keeps at most six significant digits and drops trailing zeros, so 100.0 prints as "100" and
// 0.5 as "0.5".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A numeric parameter shows min..max, such as "0..100". A choice parameter shows its names joined
// by "|".
std::string Range(const TFilterParam& p) {
  if (p.choiceNames.empty()) return Number(p.min) + ".." + Number(p.max);
  std::string names;
  for (std::string_view n : p.choiceNames) names += (names.empty() ? "" : "|") + std::string(n);
  return names;
}

// For a choice parameter the default value is an index into choiceNames, so the name at that index
// is shown.
std::string DefaultText(const TFilterParam& p) {
  if (p.choiceNames.empty()) return Number(p.defaultValue);
  return std::string(p.choiceNames[size_t(p.defaultValue)]);
}

// PARAM=VALUE for a parameter of the table: a number in its range (whole unless the
// parameter takes fractions; degrees may be any angle) or the name of a choice.
double ParseParamValue(const std::string& option, const TFilterParam& p, const std::string& text) {
  // A choice name is tried before any number and yields its index. A numeric text is then checked
  // as for any parameter.
  for (size_t k = 0; k < p.choiceNames.size(); ++k)
    if (p.choiceNames[k] == text) return double(k);
  double v = 0;
  const std::string what = option + " " + std::string(p.name) + "=" + text;
  if (!ParseNumber(text, v)) throw TUsageError{what + (p.choiceNames.empty() ? ": not a number" : ": needs " + Range(p))};
  if (!TakesFraction(p) && v != std::trunc(v)) throw TUsageError{what + ": needs a whole number"};
  // A signed-degrees slider skips the range check and keeps the angle as given, so 400 stays 400.
  const bool wraps = p.control == TParamControl::Slider && p.scale == TSliderScale::SignedDegrees;
  if (!wraps && (v < p.min || v > p.max)) throw TUsageError{what + ": outside " + Range(p)};
  return v;
}

// NAME or NAME:P=V,P=V
std::unique_ptr<TPGFilter> ParseFilter(const std::string& text) {
  // Without a colon, npos makes the name the whole text. The full text goes on to
  // ParseParamValues, which finds the name and the items itself.
  const size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  const TFilterEntry* entry = FindFilter(name);
  if (!entry) throw TUsageError{"--filter: unknown filter " + name + " (lumora-cli filters lists them)"};
  return CreateFilter(*entry, ParseParamValues("--filter", text, entry->info->params));
}

// WxH:K,K,...[/BIAS,FACTOR]: a kernel of whole weights row by row, its centre cell
// (W div 2, H div 2) over the output pixel.
std::unique_ptr<TPGFilter> ParseKernel(const std::string& text) {
  const std::string usage = "--convolve needs WxH:K,K,...[/BIAS,FACTOR], got " + text;
  // The x must come before the colon. In "3x5:...", the width is the text before the x and the
  // height is the text between the x and the colon.
  const size_t colon = text.find(':'), x = text.find('x');
  if (colon == std::string::npos || x == std::string::npos || x > colon) throw TUsageError{usage};
  // The slash is searched for only after the colon. When there is none, slash - colon - 1 is huge,
  // and substr clamps it so the weights run to the end of the text.
  const size_t slash = text.find('/', colon);
  double w = 0, h = 0;
  if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1, colon - x - 1), h) || w != std::trunc(w) ||
      h != std::trunc(h) || w < 1 || h < 1 || w > TConvFilter::kMaxSize || h > TConvFilter::kMaxSize) {
    throw TUsageError{"--convolve: the kernel's sides must be whole numbers 1..99, got " + text.substr(0, colon)};
  }
  const std::vector<std::string> weights = Split(text.substr(colon + 1, slash - colon - 1), ',');
  // A 3x3 kernel needs 9 weights, so "3x3:1,2,1" fails with a count of 3.
  if (weights.size() != size_t(w * h)) {
    throw TUsageError{"--convolve: a " + text.substr(0, colon) + " kernel needs " + Number(w * h) + " weights, got " +
                      std::to_string(weights.size())};
  }
  auto filter = std::make_unique<TConvFilter>();
  filter->SetWidth(int(w));
  filter->SetHeight(int(h));
  for (size_t i = 0; i < weights.size(); ++i) {
    double v = 0;
    if (!ParseNumber(weights[i], v) || v != std::trunc(v) || std::abs(v) > 2147483647.0) {
      throw TUsageError{"--convolve: weights are whole 32-bit numbers, got " + weights[i]};
    }
    // Weights fill the kernel row by row: weight i goes to column i mod w and row i div w, so in a
    // 3x3 kernel i=5 lands at column 2, row 1.
    filter->SetKernel(int(i % size_t(w)), int(i / size_t(w)), int(v));
  }
  // Division truncates toward zero, so w=3 gives -1 and w=4 gives -2. This puts cell (w div 2, h
  // div 2) over the output pixel.
  filter->XOffset = -int(w) / 2;
  filter->YOffset = -int(h) / 2;
  if (slash != std::string::npos) {
    const std::vector<std::string> scaling = Split(text.substr(slash + 1), ',');
    // Exactly two numbers must follow the slash, and they are parsed straight into the filter's
    // Bias and Factor. Any other count raises the usage message.
    if (scaling.size() != 2 || !ParseNumber(scaling[0], filter->Bias) || !ParseNumber(scaling[1], filter->Factor)) {
      throw TUsageError{usage};
    }
  }
  return filter;
}

// Point filters change the picture in place (an indexed one through its palette); the
// others write a new 24-bit picture.
TStep FilterStep(std::shared_ptr<TPGFilter> filter) {
  // Holding the filter in a shared_ptr keeps the step copyable, as std::function needs, and every
  // call of the step uses that one filter object.
  return [filter](std::unique_ptr<TPixelGraphic>& image) {
    if (filter->IsPointFilter()) {
      image->ApplyFilter(*filter, *image);
      return;
    }
    // The replacement takes Gamma, StretchMode and InterpolateRotation from the source before
    // filtering, and the source is freed once image is reassigned.
    auto result = std::make_unique<TPixelGraphic>();
    result->Gamma = image->Gamma;
    result->StretchMode = image->StretchMode;
    result->InterpolateRotation = image->InterpolateRotation;
    result->ApplyFilter(*filter, *image);
    image = std::move(result);
  };
}

// What a parameter is: its caption, the unit of its sliders, the texts of its choices.
std::string Description(const TFilterParam& p) {
  // A caption of 0 means no caption. Parts are joined with ", ", or with a single space after a
  // caption that ends in ':', so a radio pair captioned "Mode" reads "Mode: A or B".
  std::string text = p.caption != 0 ? PGMessage(p.caption) : std::string();
  auto add = [&](const std::string& part) { text += (text.empty() ? "" : text.back() == ':' ? " " : ", ") + part; };
  if (p.control == TParamControl::RadioPair) {
    if (!text.empty()) text += ":";
    add(PGMessage(p.choiceCaptions[0]) + " or " + PGMessage(p.choiceCaptions[1]));
  } else if (p.control == TParamControl::Slider) {
    switch (p.scale) {
      case TSliderScale::SignedPercent:
      case TSliderScale::Percent: add("percent"); break;
      case TSliderScale::SignedDegrees: add("degrees, other angles wrap around"); break;
      case TSliderScale::PowerOfFive: add("factor"); break;
      case TSliderScale::Hundredths:
      case TSliderScale::Tenths: break;
    }
  }
  if (!p.note.empty()) add(std::string(p.note));
  return text;
}

}  // namespace

// Every slot starts at its parameter's default, so a bare NAME returns all defaults, and each
// PARAM=VALUE item overwrites one slot. Slots follow the table's order, not the order given.
std::vector<double> ParseParamValues(const std::string& option, const std::string& text,
                                     std::span<const TFilterParam> params) {
  const size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  std::vector<double> values;
  for (const TFilterParam& p : params) values.push_back(p.defaultValue);
  std::vector<bool> given(values.size(), false);
  if (colon == std::string::npos) return values;
  for (const std::string& item : Split(text.substr(colon + 1), ',')) {
    const size_t eq = item.find('=');
    const std::string key = item.substr(0, eq);
    size_t k = 0;
    while (k < params.size() && params[k].name != key) ++k;
    // An item with no '=' fails, and so does an empty item left by a trailing comma, even before
    // the key is looked at.
    if (k == params.size() || eq == std::string::npos) {
      throw TUsageError{option + " " + name + ": expected PARAM=VALUE with a parameter of " + name + ", got " + item};
    }
    if (given[k]) throw TUsageError{option + " " + name + ": " + key + " given twice"};
    given[k] = true;
    // The prefix ends in ':', so errors read like "--filter NAME: PARAM=x: not a number".
    values[k] = ParseParamValue(option + " " + name + ":", params[k], item.substr(eq + 1));
  }
  return values;
}

void ListParams(std::ostream& out, std::span<const TFilterParam> params) {
  for (const TFilterParam& p : params) {
    // Each line is indented two spaces, and two more spaces separate a non-empty description from
    // the range and default.
    out << "  " << p.name << "=" << Range(p) << " (default " << DefaultText(p) << ")";
    const std::string description = Description(p);
    if (!description.empty()) out << "  " << description;
    out << "\n";
  }
}

bool ParseFilterOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options) {
  const std::string& a = args[i];
  // OptionValue moves i onto the value, so the caller goes on after it. Each option appends one
  // step, so filters run in command-line order with the other steps.
  if (a == "--filter") options.steps.push_back(FilterStep(ParseFilter(OptionValue(args, i))));
  else if (a == "--convolve") options.steps.push_back(FilterStep(ParseKernel(OptionValue(args, i))));
  else return false;
  return true;
}

void ListFilters(std::ostream& out) {
  // Prints each filter as "name: title" followed by its indented parameter lines, the same layout
  // ListEffects uses.
  for (const TFilterInfo* info : FilterInfos()) {
    out << info->name << ": " << PGMessage(info->title) << "\n";
    ListParams(out, info->params);
  }
}

}  // namespace lumora::cli
