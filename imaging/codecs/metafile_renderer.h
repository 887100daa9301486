#pragma once
// The seam between the metafile reader and the record player. The image library has no
// drawing of its own, so the player (built with the windowing side) registers itself at
// start-up; without one, reading a metafile is refused with a message.
#include "imaging/codecs/metafile_format.h"

namespace lumora {

class TPixelGraphic;

// Draws the metafile's records onto `image`, the picture scaled to the image's size.
// Unknown or malformed records are skipped; it never raises for record content.
using TMetafileRenderer = void (*)(const TMetafile& metafile, TPixelGraphic& image);

void SetMetafileRenderer(TMetafileRenderer renderer);
TMetafileRenderer MetafileRenderer();

}  // namespace lumora
