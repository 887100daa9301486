/*
 * Loads the picture upright or as stored, then fills a fresh picture of the same pixel format with
 * it turned by a quarter-turn multiple.
 */
#include "imaging/processing/rotated_load.h"

#include "imaging/processing/upright_load.h"

namespace lumora {

std::unique_ptr<TPixelGraphic> LoadRotatedImage(const std::string& fileName, int angle, bool upright) {
  if (angle != 90 && angle != 180 && angle != 270 && angle != 360) return nullptr;
  TPixelGraphic loaded;
  LoadPicture(loaded, fileName, {.Upright = upright});
  auto turned = std::make_unique<TPixelGraphic>();
  turned->Allocate(0, 0, loaded.BitCountNum());
  // BitCountNum 3 is 24-bit with no palette; every other format carries one.
  if (loaded.BitCountNum() != 3) turned->CopyPalette(loaded);
  turned->RotateFrom(loaded, angle, true);
  return turned;
}

}  // namespace lumora
