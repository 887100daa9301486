#pragma once
// A faster lcms2 transform for the commonest case of colour management: 8-bit RGB between
// two matrix-shaper profiles (Adobe RGB, Display P3, ProPhoto, sRGB: a tone curve per
// channel, a 3 x 3 matrix, a curve per channel). lcms2 evaluates those through a
// pixel-by-pixel chain of unpacking, 16-bit evaluation and packing; this one runs the
// same stages from tables in one loop. Transforms that do not have that shape (colour
// lookup tables, 16-bit or float formats, grey) are left to lcms2 as they were.
#include <lcms2.h>

namespace lumora {

// The lcms2 context that holds the faster transform: profiles opened and transforms made
// in it use it wherever it applies. Made once; never closed.
cmsContext MatrixShaperContext();

}  // namespace lumora
