#pragma once
// The two pictures a web album publishes for each entry: the thumbnail and the display
// image, with their sizes, the choice between copying the source and re-encoding it, and
// JPEG options passed per write (the editor's JPEG quality stays as it is).
#include <string>

#include "imaging/core/pixel_graphic.h"

namespace lumora::web {

struct TImageSize {
  int Width = 0, Height = 0;
  bool operator==(const TImageSize&) const = default;
};

// The size whose longer side is `side`; the other side keeps the proportion, computed in
// whole numbers with the fraction dropped, and never below 1. A square gives side x side.
TImageSize ScaledToSide(int width, int height, int side);

enum class TDisplayAction {
  Copy,    // the source file byte for byte
  CopyWithoutLocation,  // the source file with its location data taken out of the metadata
  Save,    // the loaded picture re-encoded at its size
  Reduce,  // resampled to Max Size, sharpened when asked, re-encoded
};

struct TDisplayFacts {
  bool JPEGContent = false;   // the file's bytes are a JPEG
  bool Turned = false;        // quarter turns, or an EXIF orientation other than upright
  int Width = 0, Height = 0;  // of the loaded, upright and turned picture
  bool DropLocation = false;  // the file carries GPS data that must not be published
};

// What becomes of the display image for Max Size `maxSize`.
TDisplayAction ChooseDisplayAction(const TDisplayFacts& facts, int maxSize);

// Whether the file's EXIF block (a JPEG's APP1 segment) points to GPS data.
bool CarriesLocation(const std::string& path);

// Whether the file starts with a JPEG's start-of-image marker.
bool HasJPEGContent(const std::string& path);

struct TJPEGOptions {
  int Quality = 80;  // 10..100
  bool Progressive = true;
  bool Sharpen = true;
  int SharpenAmount = 60;  // percent, 40..80
};

// `picture` resampled to 24 bits at `size` and, with Sharpen, sharpened (tent, 0.75).
std::unique_ptr<TPixelGraphic> ReducedPicture(const TPixelGraphic& picture, TImageSize size,
                                              const TJPEGOptions& options);

// Writes `picture` as a JPEG file safely (temporary name, then rename). Raises on failure.
void WriteJPEGFile(TPixelGraphic& picture, const std::string& path, const TJPEGOptions& options);

// Copies the file byte for byte, safely; the copy is writable by its owner. Raises on failure.
void CopyFileSafely(const std::string& source, const std::string& target);

// Copies a JPEG file safely with its location data taken out of its EXIF and XMP, every
// other byte as it is. False (nothing written) when the file's segments cannot be walked;
// raises when the copy cannot be written.
bool CopyWithoutLocation(const std::string& source, const std::string& target);

}  // namespace lumora::web
