#include "imaging/processing/upright_load.h"

#include <utility>

#include "formats/exif_reader.h"
#include "imaging/processing/orientation.h"

namespace lumora {

int StoredOrientation(const std::string& path, int index) {
  return exif::ExifOrientation(exif::ReadExifFile(path), index).value_or(kOrientationAsStored);
}

int LoadPicture(TPixelGraphic& image, const std::string& path, const TPictureLoad& load) {
  const int orientation = StoredOrientation(path, load.Index);
  if (!load.Upright) {
    image.LoadFromFileEx(path, load.Index);
    return orientation;
  }
  const bool swap = OrientationSwapsSides(orientation);
  if (swap) std::swap(image.PreviewWidth, image.PreviewHeight);
  try {
    image.LoadFromFileEx(path, load.Index);
  } catch (...) {
    if (swap) std::swap(image.PreviewWidth, image.PreviewHeight);
    throw;
  }
  if (swap) std::swap(image.PreviewWidth, image.PreviewHeight);
  ApplyOrientation(image, orientation);
  return orientation;
}

bool GetShownFileInfo(const std::string& path, int index, TFileInfo& out, bool upright) {
  if (!GetFileInfo(path, index, out)) return false;
  if (upright && OrientationSwapsSides(StoredOrientation(path, index))) std::swap(out.Info.Width, out.Info.Height);
  return true;
}

}  // namespace lumora
