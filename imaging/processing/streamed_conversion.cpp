/*
 * Streams a JPEG straight into a binary PPM when that gives the same bytes as a load and a save.
 * The refusals run in order before anything is written: the target extension and binary setting,
 * the reader chosen for the source, the orientation when upright output is wanted, then the
 * converter's own Streamable test.
 */
#include "imaging/processing/streamed_conversion.h"

#include "imaging/codecs/jpeg_to_ppm.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/registry.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "imaging/processing/orientation.h"
#include "imaging/processing/upright_load.h"

namespace lumora {
namespace {

// Whether the load of `path` goes through the JPEG reader.
bool ReadAsJpeg(TStream& stream, const std::string& path) {
  const TFileFormatReader* reader = FindReader(stream, FileExtensionLower(path));
  if (!reader) return false;
  for (const char* extension : {"jpg", "jpeg", "jif"})
    if (reader->Extension == extension) return true;
  return false;
}

}  // namespace

bool ConvertStreamed(const std::string& source, const std::string& target, const TStreamedConversion& how) {
  if (FileExtensionLower(target) != "ppm" || !CodecSettings().PXMWriteBinary) return false;
  TFileStream in(source, TFileStream::OpenRead);
  if (!ReadAsJpeg(in, source)) return false;
  // Any other stored orientation would load turned, so the streamed bytes would differ.
  if (how.Upright && StoredOrientation(source) != kOrientationAsStored) return false;
  TJpegToPpm conversion(in, how.Warnings);
  if (!conversion.Streamable()) return false;
  WriteFileSafely(
      target, [&](TStream& out) { conversion.Write(out); }, how.Existing);
  return true;
}

}  // namespace lumora
