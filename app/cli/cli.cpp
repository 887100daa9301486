#include "app/cli/cli.h"

#include "app/cli/cli_options.h"
#include "app/cli/options_jpeg_png.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "formats/exif_reader.h"
#include "imaging/codecs/metafile_renderer.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "imaging/core/warnings.h"
#include "imaging/processing/orientation.h"
#include "imaging/processing/upright_load.h"

namespace lumora::cli {
namespace {

constexpr const char* kUsage =
    "Usage: lumora-cli COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  info FILE...             one line per file: format, size line, information texts\n"
    "                           and the EXIF orientation where the file has one\n"
    "  exif [--raw] FILE...     the EXIF rows of each file: description TAB value (with several\n"
    "                           files each row starts with the file name and a TAB); --raw puts\n"
    "                           the IFD, tag number, field type and count before them\n"
    "  filters                  the filters of --filter with their parameters, ranges and defaults\n"
    "  effects                  the effects of --effect with their parameters, ranges and defaults\n"
    "  convert IN OUT [OPTIONS] load IN and save it as OUT; the format follows OUT's extension\n"
    "  --help                   this text\n"
    "\n"
    "Options of convert (applied in the order given):\n"
    "  --strict                 treat warnings as errors (default: ignore them)\n"
    "  --no-gamma-correction    keep the stored gamma of the picture\n"
    "  --no-auto-orient         keep a JPEG's or TIFF's pixels as stored (default: turned and\n"
    "                           mirrored upright as their EXIF orientation says)\n"
    "  --bits 1|4|8|24          convert to that many bits per pixel\n"
    "  --palette bw|gray4|gray16|gray256|sys16|special216|special252|optimized\n"
    "                           palette of the conversion (default optimized, bw for 1 bit)\n"
    "  --no-dither              convert without error diffusion\n"
    "  --size WxH               resample to W x H pixels\n"
    "  --fit WxH                resample to the largest size inside W x H, proportions kept\n"
    "  --stretch MODE           fast, medium or precise (default) for the resizes that follow\n"
    "  --rotate DEGREES         rotate clockwise about the centre\n"
    "  --no-interpolate         rotate with nearest pixels instead of bilinear sampling\n"
    "  --keep-size              rotations keep the picture's size (default: the turned\n"
    "                           picture's bounding box, 300x200 turned 90 is 200x300)\n"
    "  --flip h|v               mirror left-right or top-bottom\n"
  "  --crop X,Y,W,H           keep the W x H pixels from column X, row Y (0,0 is the top left)\n"
  "                           of the picture as the steps before it left it: --rotate 90\n"
  "                           --crop ... crops the turned picture; a rectangle reaching\n"
  "                           outside the picture is refused\n"
    "  --filter NAME[:P=V,...]  apply a filter with parameters P (see the filters command)\n"
    "  --effect NAME[:P=V,...]  apply an effect, retouch or decoration (see the effects command);\n"
    "                           red-eye works inside the rectangle x,y,width,height\n"
    "  --convolve WxH:K,...[/BIAS,FACTOR]\n"
    "                           convolve with W x H whole weights, row by row, centred; the\n"
    "                           average over the cells inside the picture, times FACTOR\n"
    "                           (default 1), plus BIAS percent of 255 (default 0)\n"
    "  --jpeg-quality N         JPEG quality 1..100 (default 80)\n"
    "  --progressive            write progressive JPEG files\n"
    "  --tiff-compression none|packbits  TIFF writer compression (default none)\n"
    "  --tiff-byte-order ii|mm  TIFF writer byte order (default ii)\n"
    "  --tiff-cmyk              TIFF writer stores colour as CMYK\n"
    "  --tiff-white-is-zero     TIFF writer stores gray as WhiteIsZero\n"
    "  --pnm-ascii              PBM/PGM/PPM writer writes the plain (ASCII) variants\n"
    "                           (default: binary)\n"
    "  --index N                load image N (0-based) of a multi-image file (GIF, ICO, TIFF)\n"
    "  --gif-interlaced         OUT.gif: write the rows interlaced\n"
    "  --gif-transparent R,G,B  OUT.gif: mark that colour transparent\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 bad usage.\n";

// ", orientation N" for a file that stores one; a picture shown turned adds its upright size.
std::string OrientationText(const std::string& file, const TImageInfo& info) {
  const std::optional<int> orientation = exif::ExifOrientation(exif::ReadExifFile(file));
  if (!orientation) return {};
  std::string text = ", orientation " + std::to_string(*orientation);
  if (OrientationSwapsSides(*orientation))
    text += " (upright " + std::to_string(info.Height) + "x" + std::to_string(info.Width) + ")";
  return text;
}

int Info(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  if (files.empty()) throw TUsageError{"info needs at least one FILE"};
  int status = 0;
  for (const std::string& file : files) {
    TFileInfo info;
    if (!GetFileInfo(file, 0, info)) {
      err << file << ": Unknown file format\n";
      status = 1;
      continue;
    }
    out << file << ": " << info.Description << ", " << FileInfoSizeLine(info.Info);
    if (!info.Info.InfoText.empty()) out << ", " << info.Info.InfoText;
    if (!info.Info.ExtraText.empty()) out << ", " << info.Info.ExtraText;
    if (info.Info.ImageCount > 1) out << ", " << info.Info.ImageCount << " images";
    out << OrientationText(file, info.Info) << "\n";
  }
  return status;
}

// Parses the options of loading and saving; false when args[i] is not one of them.
bool ParseBasicOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options) {
  (void)args;
  const std::string& a = args[i];
  if (a == "--strict") {
    options.strict = true;
  } else if (a == "--no-gamma-correction") {
    options.settings.GammaCorrectionOnRead = false;
  } else if (a == "--no-auto-orient") {
    options.upright = false;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// options_gif.cpp
bool ParseGIFOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options);
bool IsGIFTarget(const std::string& path);
std::string SaveAsGIF(const TPixelGraphic& image, const std::string& path, const TConvertOptions& options);

namespace {

// Each group of options has its parser; a parser may consume values after args[i].
const TOptionParser kOptionParsers[] = {
    ParseBasicOption,
    ParseColorOption,
    ParseTransformOption,
    ParseFilterOption,
    ParseEffectOption,
    ParseJpegPngOption,
    ParseTIFFPNMOption,
    ParseGIFOption,
};

// Metafiles are drawn by the desktop program's record player. The command line has none,
// so a metafile would read as its blank page: it is refused instead of written blank.
bool IsMetafileWithoutPlayer(const std::string& path) {
  if (MetafileRenderer()) return false;
  try {
    TFileStream stream(path, TFileStream::OpenRead);
    const TFileFormatReader* reader = FindReader(stream, FileExtensionLower(path));
    return reader && (reader->Extension == "wmf" || reader->Extension == "emf");
  } catch (const std::exception&) {
    return false;  // the load below reports what is wrong with the file
  }
}

int Convert(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() < 2) throw TUsageError{"convert needs IN and OUT"};
  TConvertOptions options;
  for (size_t i = 2; i < args.size(); ++i) {
    bool known = false;
    for (const TOptionParser parser : kOptionParsers) {
      if ((known = parser(args, i, options))) break;
    }
    if (!known) throw TUsageError{"unknown option " + args[i]};
  }
  TScopedCodecSettings settings(options.settings);
  TScopedWarningPrompt prompt([&](const std::string&, const std::string& text, bool) {
    if (options.strict) err << text << "\n";
    return !options.strict;
  });
  if (IsMetafileWithoutPlayer(args[0])) {
    err << "Metafiles are drawn by the Lumora program; lumora-cli cannot convert " << args[0] << "\n";
    return 1;
  }
  try {
    auto image = std::make_unique<TPixelGraphic>();
    const TPGWarningAction action = options.strict ? pgwaRaise : pgwaIgnore;
    image->ReadWarningAction = action;
    LoadPicture(*image, args[0], {options.index, options.upright});
    for (const TStep& step : options.steps) step(image);
    image->SaveColorResWarningAction = action;
    if (IsGIFTarget(args[1])) {
      const std::string failure = SaveAsGIF(*image, args[1], options);
      if (!failure.empty()) {
        err << failure << "\n";
        return 1;
      }
    } else {
      image->SaveToFile(args[1]);
    }
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw TUsageError{"no command given"};
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
      out << kUsage;
      return 0;
    }
    if (command == "info") return Info(rest, out, err);
    if (command == "exif") return Exif(rest, out, err);
    if (command == "filters") {
      ListFilters(out);
      return 0;
    }
    if (command == "effects") {
      ListEffects(out);
      return 0;
    }
    if (command == "convert") return Convert(rest, err);
    throw TUsageError{"unknown command " + command};
  } catch (const TUsageError& e) {
    err << "lumora-cli: " << e.message << "\n\n" << kUsage;
    return 2;
  }
}

}  // namespace lumora::cli
