#pragma once
// What the option parsers of `lumora-cli convert` share. Each group of options (size,
// colour depth, codec settings, ...) has its own parser in its own file.
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/filter_params.h"

namespace lumora::cli {

struct TUsageError {
  std::string message;
};

// A step of the conversion pipeline, applied to the loaded picture in command-line order.
using TStep = std::function<void(std::unique_ptr<TPixelGraphic>& image)>;

struct TConvertOptions {
  bool strict = false;
  int index = 0;                              // image number in a multi-image file
  bool upright = true;                        // apply a JPEG's or TIFF's EXIF orientation (--no-auto-orient)
  TMetadataKept metadata = TMetadataKept::All;  // --strip, --strip-gps
  struct {
    bool interlaced = false;
    bool transparent = false;
    TColor transparentColor = 0;
  } gif;                                      // GIF output (OUT ends in .gif)
  TCodecSettings settings = DefaultSettings();  // in force for the whole run
  std::vector<TStep> steps;
  bool rotateInterpolate = true;  // --no-interpolate turns it off for every --rotate
  bool rotateKeepSize = false;    // --keep-size: rotations keep the picture's size (corners cut off)

  // The library's settings with the command line's own defaults: PBM/PGM/PPM files are
  // written binary, as other converters write them (--pnm-ascii asks for the plain form).
  static TCodecSettings DefaultSettings() {
    TCodecSettings settings = CodecSettings();
    settings.PXMWriteBinary = true;
    return settings;
  }
};

// Parses the option at args[i] (advancing i past its values); false when the option is
// not this parser's. Bad values raise TUsageError.
using TOptionParser = bool (*)(const std::vector<std::string>& args, size_t& i, TConvertOptions& options);

// The option groups' parsers, one file each.
bool ParseTransformOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options);
bool ParseTIFFPNMOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options);
// --quality N (WebP and AVIF, 0..100), --lossless (WebP), --speed N (AVIF, 0..10).
bool ParseWebPAvifOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options);

// The value after args[i]; raises TUsageError when missing.
inline const std::string& OptionValue(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) throw TUsageError{args[i] + " needs a value"};
  return args[++i];
}

// The whole number after args[i], from `low` to `high`; raises TUsageError otherwise.
int IntOption(const std::vector<std::string>& args, size_t& i, int low, int high);

// --bits, --palette, --no-dither (options_color.cpp).
bool ParseColorOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options);

// --filter, --convolve (options_filter.cpp), and the list of the `filters` command.
bool ParseFilterOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options);
void ListFilters(std::ostream& out);

// NAME[:P=V,...] for a table of parameters: the values in table order, defaults where
// none was given; unknown or repeated names and values outside the ranges raise
// TUsageError that names `option`.
std::vector<double> ParseParamValues(const std::string& option, const std::string& text,
                                     std::span<const TFilterParam> params);
// One line per parameter: name=range (default), caption and note.
void ListParams(std::ostream& out, std::span<const TFilterParam> params);

// --effect (options_effect.cpp), and the list of the `effects` command.
bool ParseEffectOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options);
void ListEffects(std::ostream& out);

// The `exif` command (exif_command.cpp).
int Exif(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The `thumbnails` command (thumbnails_command.cpp).
int Thumbnails(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The `publish` command (publish_command.cpp).
int Publish(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lumora::cli
