/*
 * Implements the lumora-cli command dispatcher. Run picks the command from the first argument and
 * hands the rest to its handler, and any TUsageError thrown beneath it ends as exit status 2 with
 * the usage text. Conversion options are parsed by offering each argument to the group parsers in
 * kOptionParsers until one claims it. All parsers fill one TConvertOptions, whose steps then run
 * in the order given. A single conversion tries the streamed path before loading the whole
 * picture, while a --out-dir conversion hands its file list and thread count to the batch
 * converter.
 */
#include "app/cli/cli.h"

#include "app/cli/cli_options.h"
#include "app/cli/options_jpeg_png.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "convert/batch_convert.h"
#include "formats/exif_reader.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "imaging/core/warnings.h"
#include "imaging/processing/orientation.h"
#include "imaging/processing/streamed_conversion.h"
#include "imaging/processing/upright_load.h"

namespace lumora::cli {
namespace {

// Printed for --help and after every usage error, so it should list the options the parsers
// accept.
constexpr const char* kUsage =
    "Usage: lumora-cli COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  info FILE...             one line per file: format, size line, information texts\n"
    "                           and the EXIF orientation where the file has one\n"
    "  exif [--raw] [--readable] FILE...\n"
    "                           the EXIF rows of each file: description TAB value (with several\n"
    "                           files each row starts with the file name and a TAB); --raw puts\n"
    "                           the IFD, tag number, field type and count before them;\n"
    "                           --readable adds TAB and the value as people read it (dates in\n"
    "                           the locale's form), and a last row \"GPS position\" TAB degrees\n"
    "                           TAB map address where the file has a position\n"
    "  filters                  the filters of --filter with their parameters, ranges and defaults\n"
    "  effects                  the effects of --effect with their parameters, ranges and defaults\n"
    "  convert IN OUT [OPTIONS] load IN and save it as OUT; the format follows OUT's extension\n"
    "  thumbnails DIR OUTDIR [--size N] [--freedesktop] [--no-cache] [--threads N]\n"
    "                           the thumbnail explorer's tiles (N x N, default 64, 16 to 256) of\n"
    "                           every picture in DIR as OUTDIR/NAME.png, a question mark for a\n"
    "                           file that cannot be read; the desktop's thumbnail cache is read\n"
    "                           and filled unless --no-cache; --freedesktop writes 128-pixel\n"
    "                           cache entries into OUTDIR/normal instead of tiles\n"
    "  publish ALBUM.alb DIR [--thumb-size N] [--max-size N] [--quality N] [--sharpen N]\n"
    "          [--no-sharpen] [--columns N] [--rows N] [--frames] [--captions none|filename|caption]\n"
    "          [--page-name NAME] [--title TEXT] [--header TEXT] [--footer TEXT]\n"
    "                           the album as web pages with thumbnails in DIR (created when\n"
    "                           missing); columns, rows, frames and captions default to the\n"
    "                           album's; the first page's path is printed\n"
    "  convert IN... --out-dir DIR --format EXT [--jobs N] [OPTIONS]\n"
    "                           convert each IN into DIR as its name with the extension EXT,\n"
    "                           on N threads (default: every core); an existing file is never\n"
    "                           overwritten; one line per file that failed\n"
    "  --help                   this text\n"
    "\n"
    "Options of convert (applied in the order given):\n"
    "  --strict                 treat warnings as errors (default: ignore them)\n"
    "  --no-gamma-correction    keep the stored gamma of the picture\n"
    "  --no-auto-orient         keep a JPEG's or TIFF's pixels as stored (default: turned and\n"
    "                           mirrored upright as their EXIF orientation says)\n"
    "  --strip                  write no metadata (by default the source's EXIF, XMP and\n"
    "                           colour profile are kept where the format can hold them)\n"
    "  --strip-gps              keep the metadata but the location: no GPS directory\n"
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
    "  --tiff-compression none|packbits|lzw|deflate\n"
    "                           TIFF writer compression (default none)\n"
    "  --tiff-byte-order ii|mm  TIFF writer byte order (default ii)\n"
    "  --tiff-cmyk              TIFF writer stores colour as CMYK\n"
    "  --tiff-white-is-zero     TIFF writer stores gray as WhiteIsZero\n"
    "  --pnm-ascii              PBM/PGM/PPM writer writes the plain (ASCII) variants\n"
    "                           (default: binary)\n"
    "  --quality N              WebP and AVIF quality 0..100 (defaults 75 and 60)\n"
    "  --lossless               write lossless WebP files\n"
    "  --speed N                AVIF encoder speed 0 (slowest, smallest) .. 10 (default 6)\n"
    "  --index N                load image N (0-based) of a multi-image file (GIF, ICO, TIFF)\n"
    "  --gif-interlaced         OUT.gif: write the rows interlaced\n"
    "  --gif-transparent R,G,B  OUT.gif: mark that colour transparent\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 bad usage.\n";

// ", orientation N" for a file that stores one; a picture shown turned adds its upright size.
std::string OrientationText(const std::string& file, const TImageInfo& info) {
  // Reads the file's EXIF a second time. A file without an orientation adds nothing to its line.
  const std::optional<int> orientation = exif::ExifOrientation(exif::ReadExifFile(file));
  if (!orientation) return {};
  std::string text = ", orientation " + std::to_string(*orientation);
  // When OrientationSwapsSides holds, the upright size swaps the sides: a 4000x3000 file prints "
  // (upright 3000x4000)".
  if (OrientationSwapsSides(*orientation))
    text += " (upright " + std::to_string(info.Height) + "x" + std::to_string(info.Width) + ")";
  return text;
}

// A file that cannot be identified is reported on err, and the rest are still listed. The status
// is 1 if any file failed, and an empty list is a usage error that gives status 2.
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
    // The image count appears only for files holding more than one image.
    if (info.Info.ImageCount > 1) out << ", " << info.Info.ImageCount << " images";
    out << OrientationText(file, info.Info) << "\n";
  }
  return status;
}

// Parses the options of loading and saving; false when args[i] is not one of them.
bool ParseBasicOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options) {
  (void)args;
  // None of these options takes a value, so i is not advanced.
  const std::string& a = args[i];
  if (a == "--strict") {
    options.strict = true;
  } else if (a == "--no-gamma-correction") {
    options.settings.GammaCorrectionOnRead = false;
  } else if (a == "--no-auto-orient") {
    options.upright = false;
  } else if (a == "--strip") {
    options.metadata = TMetadataKept::None;
  } else if (a == "--strip-gps") {
    // Narrows only from All. "--strip --strip-gps" therefore stays None, and so does "--strip-gps
    // --strip".
    if (options.metadata == TMetadataKept::All) options.metadata = TMetadataKept::AllButLocation;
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
    ParseWebPAvifOption,
    ParseGIFOption,
};

// stoi throws on text that is not a number or is too large; used is then 0, so the range check
// rejects it. "8x" stops after one character of two and is also refused. Values from 1 to 256
// pass.
int ParseJobs(const std::string& text) {
  size_t used = 0;
  int jobs = 0;
  try {
    jobs = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || jobs < 1 || jobs > 256) throw TUsageError{"--jobs needs a number from 1 to 256"};
  return jobs;
}

// The options from args[first] on; `extra` may take options of its own first.
void ParseOptions(const std::vector<std::string>& args, size_t first, TConvertOptions& options,
                  const std::function<bool(size_t&)>& extra = {}) {
  // The command's own options go first through `extra`, and then the first group parser to return
  // true wins. A parser that takes a value advances i itself, and the loop's ++i moves past it.
  for (size_t i = first; i < args.size(); ++i) {
    bool known = extra && extra(i);
    for (const TOptionParser parser : kOptionParsers) {
      if (known) break;
      known = parser(args, i, options);
    }
    // An argument no parser claims, including a stray value, is a usage error.
    if (!known) throw TUsageError{"unknown option " + args[i]};
  }
}

bool HasWriter(const std::string& extension) {
  // "gif" is counted even though it is not in FileFormatWriters.
  if (extension == "gif") return true;  // written by the GIF writer
  // The caller lowercases the extension first, and each writer's extension is lowercased for the
  // comparison.
  for (const auto& writer : FileFormatWriters())
    if (ToLowerAscii(writer->Extension) == extension) return true;
  return false;
}

// "--" alone and single-dash arguments do not count as options here.
bool IsOption(const std::string& arg) { return arg.size() > 2 && arg.compare(0, 2, "--") == 0; }

// convert IN... --out-dir DIR --format EXT [--jobs N] [OPTIONS]
int ConvertMany(const std::vector<std::string>& args, std::ostream& err) {
  // Inputs are the leading non-option arguments, and everything from the first option on is parsed
  // as options. In "a.png b.png --out-dir o --format jpg", inputs is 2, and any file after an
  // option is an unknown option.
  size_t inputs = 0;
  while (inputs < args.size() && !IsOption(args[inputs])) ++inputs;
  if (inputs == 0) throw TUsageError{"convert --out-dir needs at least one IN"};
  TConvertOptions options;
  std::string folder, extension;
  // hardware_concurrency may report 0, so at least one job is kept.
  int jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  ParseOptions(args, inputs, options, [&](size_t& i) {
    if (args[i] == "--out-dir") folder = OptionValue(args, i);
    else if (args[i] == "--format") extension = OptionValue(args, i);
    else if (args[i] == "--jobs") jobs = ParseJobs(OptionValue(args, i));
    else return false;
    return true;
  });
  if (folder.empty() || extension.empty()) throw TUsageError{"convert --out-dir needs DIR and --format EXT"};
  extension = ToLowerAscii(extension);
  if (!HasWriter(extension)) throw TUsageError{"no writer for the format " + extension};
  // The codec settings and the warning prompt hold only until this function returns, so the whole
  // batch runs under them.
  TScopedCodecSettings settings(options.settings);
  // Every warning prompt in the batch is answered with true.
  TScopedWarningPrompt prompt([](const std::string&, const std::string&, bool) { return true; });

  const std::vector<std::string> sources(args.begin(), args.begin() + inputs);
  const std::vector<convert::TBatchItem> items = convert::ItemsIntoFolder(sources, folder, extension);
  convert::TBatchOptions batch;
  batch.conversion.Extension = extension;
  batch.conversion.JPEGQuality = options.settings.JPEGQuality;
  batch.conversion.GIFInterlaced = options.gif.interlaced;
  // The transparent colour is passed on only when --gif-transparent was given.
  if (options.gif.transparent) batch.conversion.GIFTransparent = options.gif.transparentColor;
  batch.upright = options.upright;
  batch.metadata = options.metadata;
  batch.jobs = jobs;
  // With no steps, batch.steps stays empty. The lambda captures options by reference, which holds
  // because ConvertBatch returns before options goes away.
  if (!options.steps.empty()) {
    batch.steps = [&](std::unique_ptr<TPixelGraphic>& image) {
      for (const TStep& step : options.steps) step(image);
    };
  }
  const convert::TBatchResult result = convert::ConvertBatch(items, batch);
  // Failures are indexed like items, and an empty text means the item converted.
  for (size_t i = 0; i < items.size(); ++i)
    if (!result.failures[i].empty()) err << items[i].source << ": " << result.failures[i] << "\n";
  // The status is 0 only when every item was converted.
  return result.converted == int(items.size()) ? 0 : 1;
}

int Convert(const std::vector<std::string>& args, std::ostream& err) {
  // --out-dir anywhere in the arguments selects the batch form.
  if (std::find(args.begin(), args.end(), "--out-dir") != args.end()) return ConvertMany(args, err);
  // args[0] is IN and args[1] is OUT, so the options start at index 2.
  if (args.size() < 2) throw TUsageError{"convert needs IN and OUT"};
  TConvertOptions options;
  ParseOptions(args, 2, options);
  TScopedCodecSettings settings(options.settings);
  // Under --strict the warning is printed and the prompt answers false; otherwise the warning is
  // silently answered true.
  TScopedWarningPrompt prompt([&](const std::string&, const std::string& text, bool) {
    if (options.strict) err << text << "\n";
    return !options.strict;
  });
  try {
    const TPGWarningAction action = options.strict ? pgwaRaise : pgwaIgnore;
    // A plain conversion of a large picture need not hold it whole.
    if (options.steps.empty() && options.index == 0 &&
        ConvertStreamed(args[0], args[1], {.Upright = options.upright, .Warnings = action}))
      return 0;
    // Reached when steps or an image index were given, or when the streamed path did not handle
    // the file.
    auto image = std::make_unique<TPixelGraphic>();
    image->ReadWarningAction = action;
    LoadPicture(*image, args[0], {options.index, options.upright, true});
    // The metadata is taken before the steps run, because a step may replace the picture through
    // its unique_ptr.
    TPictureMetadata loaded = image->Metadata;
    for (const TStep& step : options.steps) step(image);
    image->Metadata = ConvertedMetadata(std::move(loaded), !options.steps.empty(), options.metadata);
    image->SaveColorResWarningAction = action;
    // A GIF target is saved by SaveAsGIF, which reports failure as text. Other formats use
    // SaveToFile, whose errors arrive as exceptions.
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
    // Errors from loading, the steps or saving end here with status 1.
    err << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

// Returns 0 on success, 1 when a command fails and 2 on bad usage. The command name is removed
// before the handlers see the arguments.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw TUsageError{"no command given"};
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Three spellings ask for help, and each prints the usage text on out.
    if (command == "--help" || command == "-h" || command == "help") {
      out << kUsage;
      return 0;
    }
    if (command == "info") return Info(rest, out, err);
    if (command == "exif") return Exif(rest, out, err);
    if (command == "thumbnails") return Thumbnails(rest, out, err);
    if (command == "publish") return Publish(rest, out, err);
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
    // The message is followed by a blank line and the usage text, both on err.
    err << "lumora-cli: " << e.message << "\n\n" << kUsage;
    return 2;
  }
}

}  // namespace lumora::cli
