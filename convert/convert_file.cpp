/*
 * Builds target names and runs single-file conversions and deletions. ConvertedPath and BangedPath
 * derive names, and ChooseTarget walks the "!" names until one is free or the caller agrees to
 * overwrite. ConvertFile tries the streamed PPM route first and otherwise loads the whole picture
 * and hands it to ConvertPicture, which prepares it and writes through WriteFileSafely with the
 * request's replace rule. DeleteConvertedFile turns the file-operation results into a reason
 * string, empty on success.
 */
#include "convert/convert_file.h"

#include <sys/stat.h>

#include <utility>

#include "fileops/file_ops.h"
#include "fileops/trash.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "imaging/processing/streamed_conversion.h"
#include "imaging/processing/upright_load.h"

namespace lumora::convert {

std::string ConvertedPath(const std::string& source, const std::string& extension) {
  const size_t slash = source.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = source.find_last_of('.');
  // dot > nameStart, not >=, keeps a leading full stop in the name and ignores dots in folders:
  // "dir.v2/file" gets ".ext" appended and ".profile" becomes ".profile.ext".
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  return (hasExtension ? source.substr(0, dot) : source) + "." + extension;
}

std::string BangedPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + "!" + path.substr(nameStart);
}

TTargetChoice ChooseTarget(const std::string& target, const std::function<bool(const std::string&)>& exists,
                           const std::function<bool(const std::string&)>& askOverwrite) {
  TTargetChoice choice{target, false};
  // askOverwrite is asked once for each taken name in turn; the loop ends only on a free name or
  // on an agreed overwrite.
  while (exists(choice.path)) {
    if (askOverwrite(choice.path)) {
      choice.replace = true;
      break;
    }
    choice.path = BangedPath(choice.path);
  }
  return choice;
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat rather than stat, so a dangling symbolic link still counts as a taken name.
  return lstat(path.c_str(), &st) == 0;
}

void ConvertPicture(TPixelGraphic& source, const TConvertRequest& request) {
  TFormatConversion conversion = request.conversion;
  // PrepareConversion gets the local copy of the conversion; a null result means the source itself
  // is written.
  std::unique_ptr<TPixelGraphic> prepared = PrepareConversion(source, conversion);
  if (IsGIFExtension(conversion.Extension) && request.chooseTransparent) {
    conversion.GIFTransparent = request.chooseTransparent(*prepared);
  }
  if (prepared) prepared->Metadata = source.Metadata;  // resized or reduced: the thumbnail goes
  TPixelGraphic& picture = prepared ? *prepared : source;
  // A default-constructed writer falls back to WriteConvertedPicture, so callers only set writer
  // to replace it.
  const TPictureWriter& writer = request.writer ? request.writer : TPictureWriter(WriteConvertedPicture);
  WriteFileSafely(
      request.target, [&](TStream& stream) { writer(picture, stream, conversion); },
      request.replaceTarget ? TExistingFile::Replace : TExistingFile::Keep);
}

bool ConvertFileStreamed(const std::string& path, bool upright, const TConvertRequest& request) {
  const TExistingFile existing = request.replaceTarget ? TExistingFile::Replace : TExistingFile::Keep;
  // The cheap checks come first, so ConvertStreamed only opens the file when the default writer,
  // the original size and a "ppm" extension all apply.
  return !request.writer && request.conversion.MaintainOriginalSize && request.conversion.Extension == "ppm" &&
         ConvertStreamed(path, request.target, {.Upright = upright, .Warnings = pgwaIgnore, .Existing = existing});
}

void ConvertFile(const std::string& path, bool upright, const TConvertRequest& request) {
  // A true result means the target is already written, so the picture is never loaded.
  if (ConvertFileStreamed(path, upright, request)) return;
  TPixelGraphic picture;
  picture.ReadWarningAction = pgwaIgnore;
  picture.SaveColorResWarningAction = pgwaIgnore;
  LoadPicture(picture, path, {.Upright = upright, .KeepMetadata = true});
  ConvertPicture(picture, request);
}

std::string DeleteConvertedFile(const std::string& path, bool permanently) {
  if (permanently) {
    const fileops::TFileOpResult result = fileops::DeletePermanently(path);
    if (result) return {};
    const std::string reason = fileops::FailureReason(result);
    // An empty reason is replaced, so a failure never returns the empty string that means success.
    return reason.empty() ? std::string("not deleted") : reason;
  }
  return fileops::TrashFailureReason(fileops::MoveToTrash(path));
}

}  // namespace lumora::convert
