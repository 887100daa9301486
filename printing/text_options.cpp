/*
 * Builds the device QFont for a page-setup font at a given vertical resolution.
 */
#include "printing/text_options.h"

namespace lumora::printing {

QFont DeviceFont(const TPrintFont& font, int ppiY) {
  QFont f(font.Name);
  // For example, 10 pt at 600 ppi gives 10 × 600 / 72 = 83.3, so 83 pixels; any size that rounds
  // to zero or less becomes 1.
  f.setPixelSize(std::max(1, int(RoundHalfEven(font.Size * double(ppiY) / 72.0))));
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.StrikeOut);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  return f;
}

}  // namespace lumora::printing
