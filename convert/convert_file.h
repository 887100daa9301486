#pragma once
// Converting a picture file into another format beside it: the target's name, the choice
// between overwriting a taken name and a "!" name, the safe write and deleting a converted
// file again. Qt-free: the converter window and `lumora-cli convert --out-dir` share it.
//
// Nothing is lost on the way: the new file is written to a temporary name and takes the
// target's name only when complete, so a target that is the source itself keeps the
// source until then, and a failure leaves every file as it was. A taken name is replaced
// only when the caller says so (after the user agreed); otherwise even a file that appears
// while converting stays.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/format_conversion.h"

namespace lumora {
class TStream;
}

namespace lumora::convert {

// `source` with the extension of its file name (after the last full stop of the name,
// never of a folder) replaced by `extension`; a name without one gets it appended. A
// leading full stop (".profile") is part of the name, not an extension.
std::string ConvertedPath(const std::string& source, const std::string& extension);

// The path with "!" put in front of its file name; the folder stays.
std::string BangedPath(const std::string& path);

// The target a conversion writes: the first name of the row a.bmp, !a.bmp, !!a.bmp, ...
// that is free, unless the user agrees to overwrite one (`replace`).
struct TTargetChoice {
  std::string path;
  bool replace = false;
};
TTargetChoice ChooseTarget(const std::string& target, const std::function<bool(const std::string&)>& exists,
                           const std::function<bool(const std::string&)>& askOverwrite);
// Whether anything (a file, folder or link) has the name.
bool PathExists(const std::string& path);

// The writer of the converted picture (WriteConvertedPicture; tests put a failing one).
using TPictureWriter = std::function<void(TPixelGraphic&, TStream&, const TFormatConversion&)>;

struct TConvertRequest {
  std::string target;
  bool replaceTarget = false;  // the user agreed to overwrite a taken target
  TFormatConversion conversion;
  // GIF only: the transparent colour picked from the reduced picture; nothing writes the
  // file without transparency. Unset: the conversion's GIFTransparent.
  std::function<std::optional<TColor>(const TPixelGraphic& reduced)> chooseTransparent;
  TPictureWriter writer;  // unset: WriteConvertedPicture
};

// Converts `source` (a loaded picture; its pixels are not changed, though writing it at
// its own size may settle its palette identity) to the request's target. Raises the library's
// error (a codec's message, EStreamError for a taken name or a failed write).
void ConvertPicture(TPixelGraphic& source, const TConvertRequest& request);

// Loads `path` (upright unless told otherwise) and converts it.
void ConvertFile(const std::string& path, bool upright, const TConvertRequest& request);

// The same without the whole picture in memory, where that gives the very same file
// (a JPEG into a binary PPM at its own size: ConvertStreamed); false, with nothing
// written, for any other conversion.
bool ConvertFileStreamed(const std::string& path, bool upright, const TConvertRequest& request);

// Deletes a converted file: to the freedesktop Trash, or for good with `permanently`.
// Returns "" on success, else the reason.
std::string DeleteConvertedFile(const std::string& path, bool permanently);

}  // namespace lumora::convert
