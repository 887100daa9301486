#include "editor/screen_picture.h"

#include <algorithm>

namespace lumora::editor {
namespace {

std::unique_ptr<TPixelGraphic> TrueColorOf(const QImage& grab) {
  const QImage rgb = grab.convertToFormat(QImage::Format_RGB888);
  auto image = std::make_unique<TPixelGraphic>();
  image->Allocate(rgb.width(), rgb.height(), 3);
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* from = rgb.constScanLine(y);
    std::uint8_t* to = image->ScanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  return image;
}

}  // namespace

std::unique_ptr<TPixelGraphic> PictureOfScreen(const QImage& grab, int screenDepth) {
  const QList<QRgb> table = grab.colorTable();
  if (screenDepth == 8 && grab.format() == QImage::Format_Indexed8 && table.size() == 256) {
    // The screen's own palette and indices, as they are.
    auto indexed = std::make_unique<TPixelGraphic>();
    indexed->Allocate(grab.width(), grab.height(), 2);
    indexed->SetPaletteCount(256);
    for (int i = 0; i < 256; ++i) indexed->SetPaletteColor(i, RGBColor(qRed(table[i]), qGreen(table[i]), qBlue(table[i])));
    for (int y = 0; y < grab.height(); ++y)
      std::copy_n(grab.constScanLine(y), grab.width(), indexed->ScanLine(y));
    return indexed;
  }
  std::unique_ptr<TPixelGraphic> picture = TrueColorOf(grab);
  if (screenDepth != 4 && screenDepth != 8) return picture;
  auto indexed = std::make_unique<TPixelGraphic>();
  indexed->Allocate(picture->Width(), picture->Height(), screenDepth == 4 ? 1 : 2);
  indexed->SetPaletteIdent(screenDepth == 4 ? pSys16 : pSpecial252);
  indexed->Dither = false;  // screen pixels are palette colours already
  indexed->StretchFrom(*picture);
  return indexed;
}

}  // namespace lumora::editor
