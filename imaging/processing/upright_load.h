#pragma once
// Pictures as the camera held them: the load every window that shows a picture uses
// (viewer, slide show, file dialog preview, editor, printing, thumbnails, albums, web
// pages, lumora-cli). JPEG and TIFF files carry an EXIF orientation; it is applied with
// exact quarter turns and mirrors after decoding.
#include <string>

#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"

namespace lumora {

struct TPictureLoad {
  int Index = 0;        // the picture of a file that holds several
  bool Upright = true;  // false: the stored pixels, as the file has them
  // The file's EXIF, XMP and ICC profile go onto the picture (Metadata), for a save that
  // keeps them: the editor, the converter and lumora-cli convert ask for them.
  bool KeepMetadata = false;
};

// The orientation (1 to 8) a JPEG or TIFF file stores for picture `index`; 1 for a file
// without one and for every other format.
int StoredOrientation(const std::string& path, int index = 0);

// Loads the picture (LoadFromFileEx) and, with Upright, turns it as its file's
// orientation says. A reduced-scale preview load (PreviewLoad) has its box turned too,
// so the decoded picture still covers the box once it stands upright. Returns the
// orientation the file stores. Raises what LoadFromFileEx raises.
int LoadPicture(TPixelGraphic& image, const std::string& path, const TPictureLoad& load = {});

// GetFileInfo, with the width and height of the picture as it is shown: upright unless
// `upright` is false.
bool GetShownFileInfo(const std::string& path, int index, TFileInfo& out, bool upright);

}  // namespace lumora
