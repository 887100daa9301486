#include "imaging/processing/rotated_load.h"

namespace lumora {

std::unique_ptr<TPixelGraphic> LoadRotatedImage(const std::string& fileName, int angle) {
  if (angle != 90 && angle != 180 && angle != 270 && angle != 360) return nullptr;
  TPixelGraphic loaded;
  loaded.LoadFromFile(fileName);
  auto turned = std::make_unique<TPixelGraphic>();
  turned->Allocate(0, 0, loaded.BitCountNum());
  if (loaded.BitCountNum() != 3) turned->CopyPalette(loaded);
  turned->RotateFrom(loaded, angle, true);
  return turned;
}

}  // namespace lumora
