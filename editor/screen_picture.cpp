/*
 * Turns a screen grab into a pixel picture that matches the screen's depth. An 8-bit grab with a
 * full 256-entry colour table keeps its own palette and indices. Any other grab becomes true
 * colour first, and on 4- and 8-bit screens it is then mapped, without dithering, onto a fixed
 * palette.
 */
#include "editor/screen_picture.h"

#include "imaging/widgets/pg_draw.h"

namespace lumora::editor {

std::unique_ptr<TPixelGraphic> PictureOfScreen(const QImage& grab, int screenDepth) {
  const QList<QRgb> table = grab.colorTable();
  // An indexed grab whose table has fewer than 256 entries does not take this path: it goes
  // through true colour and ends on the 252 special colours.
  if (screenDepth == 8 && grab.format() == QImage::Format_Indexed8 && table.size() == 256) {
    // The screen's own palette and indices, as they are.
    auto indexed = std::make_unique<TPixelGraphic>();
    IndexedFromQImage(*indexed, grab);
    return indexed;
  }
  auto picture = std::make_unique<TPixelGraphic>();
  TrueColorFromQImage(*picture, grab);
  if (screenDepth != 4 && screenDepth != 8) return picture;
  auto indexed = std::make_unique<TPixelGraphic>();
  indexed->Allocate(picture->Width(), picture->Height(), screenDepth == 4 ? 1 : 2);
  indexed->SetPaletteIdent(screenDepth == 4 ? pSys16 : pSpecial252);
  indexed->Dither = false;  // screen pixels are palette colours already
  indexed->StretchFrom(*picture);
  return indexed;
}

}  // namespace lumora::editor
