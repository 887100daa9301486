#include "imaging/processing/orientation.h"

namespace lumora {

void ApplyOrientation(TPixelGraphic& image, int orientation) {
  switch (orientation) {
    case 2: image.MirrorHorizontal(); break;
    case 3:  // half a turn, in place
      image.MirrorHorizontal();
      image.MirrorVertical();
      break;
    case 4: image.MirrorVertical(); break;
    case 5:  // transpose: the clockwise turn, then the mirror
      image.RotateFrom(image, 90, true);
      image.MirrorHorizontal();
      break;
    case 6: image.RotateFrom(image, 90, true); break;
    case 7:  // transverse
      image.RotateFrom(image, 90, true);
      image.MirrorVertical();
      break;
    case 8: image.RotateFrom(image, 270, true); break;
    default: break;
  }
}

}  // namespace lumora
