// Geometric options of `convert`: resizing, rotating, flipping and cropping, applied as
// steps in command-line order.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/cli/cli_options.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/crop.h"

namespace lumora::cli {
namespace {

// Parses the whole of text as a decimal int with from_chars. An empty text, trailing characters
// ("12px"), a leading '+', overflow or a value below least each throw a usage error naming option,
// what and the text, so "-3" with least 0 fails as "bad position -3".
int ParseAtLeast(const std::string& text, const std::string& option, int least, const char* what) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < least) throw TUsageError{option + ": bad " + what + " " + text};
  return value;
}

int ParsePositive(const std::string& text, const std::string& option) { return ParseAtLeast(text, option, 1, "size"); }

// "X,Y,W,H": the left column and top row (from 0) and the size (at least 1 x 1).
TCropRect ParseCropRect(const std::string& text, const std::string& option) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Splits at every comma and keeps empty pieces, so "1,,3,4" fails later on its empty part and
  // "1,2,3,4," has five parts.
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(text.substr(start, comma - start));
  parts.push_back(text.substr(start));
  if (parts.size() != 4) throw TUsageError{option + " needs X,Y,W,H, got " + text};
  return {ParseAtLeast(parts[0], option, 0, "position"), ParseAtLeast(parts[1], option, 0, "position"),
          ParsePositive(parts[2], option), ParsePositive(parts[3], option)};
}

// "WxH" with both sides at least 1.
std::pair<int, int> ParseSize(const std::string& text, const std::string& option) {
  // Only the first lower-case 'x' splits: "640x480" gives 640 and 480, "640X480" has no split, and
  // "640x480x2" fails because "480x2" is not all digits.
  const size_t x = text.find('x');
  if (x == std::string::npos) throw TUsageError{option + " needs WxH, got " + text};
  return {ParsePositive(text.substr(0, x), option), ParsePositive(text.substr(x + 1), option)};
}

// A new picture of the given size with the colour resolution, palette and settings of
// `image`, holding the picture resampled into it.
void Resize(std::unique_ptr<TPixelGraphic>& image, int width, int height) {
  auto resized = std::make_unique<TPixelGraphic>();
  resized->Allocate(width, height, image->BitCountNum());
  if (image->BitCountNum() != 3) resized->CopyPalette(*image);
  // These are copied before StretchFrom so the resampling uses the mode an earlier --stretch step
  // put on the picture; the old picture is destroyed when image is reassigned.
  resized->StretchMode = image->StretchMode;
  resized->InterpolateRotation = image->InterpolateRotation;
  resized->StretchFrom(*image);
  image = std::move(resized);
}

// The largest size inside width x height with the picture's proportions (the other side
// truncated, at least 1).
std::pair<int, int> FitInside(int pictureW, int pictureH, int width, int height) {
  if (pictureW < 1 || pictureH < 1) return {width, height};
  // Cross-multiplied in 64 bits to compare width/pictureW with height/pictureH without overflow. A
  // 4000 x 3000 picture in an 800 x 800 box is limited by width and gives 800 x 600, and a 1000 x
  // 4000 one is limited by height and gives 200 x 800; a 10000 x 1 picture in 100 x 100 truncates
  // to 0 rows, which is raised to 1.
  if (std::int64_t(width) * pictureH <= std::int64_t(height) * pictureW) {
    return {width, int(std::max<std::int64_t>(1, std::int64_t(width) * pictureH / pictureW))};
  }
  return {int(std::max<std::int64_t>(1, std::int64_t(height) * pictureW / pictureH)), height};
}

}  // namespace

// Steps are appended to options.steps in the order their options appear and are run later on the
// picture; --no-interpolate, --keep-size and --fit-size only set fields and add no step. Returns
// false, leaving i alone, for an option it does not know.
bool ParseTransformOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options) {
  const std::string& a = args[i];
  if (a == "--size" || a == "--fit") {
    // A pair, not a structured binding: clang 14 cannot capture bindings in a lambda.
    const std::pair<int, int> size = ParseSize(OptionValue(args, i), a);
    const bool fit = a == "--fit";
    options.steps.push_back([size, fit](std::unique_ptr<TPixelGraphic>& image) {
      // --fit works out its box from the picture's size when the step runs, so an earlier --crop
      // or --size changes its result; --size uses the given size as it is.
      const auto [width, height] = fit ? FitInside(image->Width(), image->Height(), size.first, size.second) : size;
      Resize(image, width, height);
    });
  } else if (a == "--stretch") {
    const std::string& value = OptionValue(args, i);
    TStretchMode mode;
    if (value == "fast") mode = smFast;
    else if (value == "medium") mode = smMedium;
    else if (value == "precise") mode = smPrecise;
    else throw TUsageError{"--stretch needs fast, medium or precise, got " + value};
    // Sets the mode on the picture only when the step runs, so it affects only the --size, --fit
    // and --rotate steps that come after it.
    options.steps.push_back([mode](std::unique_ptr<TPixelGraphic>& image) { image->StretchMode = mode; });
  } else if (a == "--rotate") {
    const std::string& value = OptionValue(args, i);
    char* end = nullptr;
    const double angle = std::strtod(value.c_str(), &end);
    // strtod must consume the whole text and give a finite value, so "45deg", "inf" and "1e999"
    // are rejected.
    if (value.empty() || *end != '\0' || !std::isfinite(angle)) throw TUsageError{"--rotate: bad angle " + value};
    const TConvertOptions* settings = &options;  // outlives the steps; flags may follow
    options.steps.push_back([angle, settings](std::unique_ptr<TPixelGraphic>& image) {
      auto rotated = std::make_unique<TPixelGraphic>();
      rotated->Allocate(image->Width(), image->Height(), image->BitCountNum());
      if (image->BitCountNum() != 3) rotated->CopyPalette(*image);
      rotated->StretchMode = image->StretchMode;
      // The rotation uses the interpolation flag from the options; afterwards the result takes
      // back the picture's own setting, so later steps see it unchanged.
      rotated->InterpolateRotation = settings->rotateInterpolate;
      rotated->RotateFrom(*image, angle, !settings->rotateKeepSize);
      rotated->InterpolateRotation = image->InterpolateRotation;
      image = std::move(rotated);
    });
  } else if (a == "--no-interpolate") {
    options.rotateInterpolate = false;
  } else if (a == "--keep-size") {
    options.rotateKeepSize = true;
  } else if (a == "--fit-size") {  // the default; still accepted
    options.rotateKeepSize = false;
  } else if (a == "--crop") {
    const TCropRect rect = ParseCropRect(OptionValue(args, i), a);
    options.steps.push_back([rect](std::unique_ptr<TPixelGraphic>& image) { ApplyCrop(*image, rect); });
  } else if (a == "--flip") {
    const std::string& value = OptionValue(args, i);
    if (value != "h" && value != "v") throw TUsageError{"--flip needs h or v, got " + value};
    const bool horizontal = value == "h";
    options.steps.push_back([horizontal](std::unique_ptr<TPixelGraphic>& image) {
      if (horizontal) image->MirrorHorizontal();
      else image->MirrorVertical();
    });
  } else {
    return false;
  }
  return true;
}

}  // namespace lumora::cli
