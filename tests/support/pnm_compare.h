#pragma once
// PNM files as scanimage writes them (P4 lineart, P5 grey, P6 colour, 8 or 16 bits), and
// how many pixels of a picture differ from one. For tests that compare scans.
#include <cctype>
#include <string>

#include "imaging/core/pixel_graphic.h"

namespace lumora::test {

struct TPnm {
  char Kind = 0;  // '4', '5' or '6'
  int Width = 0, Height = 0, MaxValue = 1;
  std::string Pixels;
};

inline bool ParsePnm(const std::string& data, TPnm& pnm) {
  if (data.size() < 2 || data[0] != 'P') return false;
  pnm.Kind = data[1];
  std::size_t at = 2;
  auto number = [&](int& out) {
    for (;;) {
      while (at < data.size() && isspace(static_cast<unsigned char>(data[at]))) ++at;
      if (at < data.size() && data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
        continue;
      }
      break;
    }
    std::size_t start = at;
    while (at < data.size() && isdigit(static_cast<unsigned char>(data[at]))) ++at;
    if (start == at) return false;
    out = std::stoi(data.substr(start, at - start));
    return true;
  };
  if (!number(pnm.Width) || !number(pnm.Height)) return false;
  if (pnm.Kind != '4' && !number(pnm.MaxValue)) return false;
  pnm.Pixels = data.substr(at + 1);
  return true;
}

// The 8-bit value of sample I of the PNM (high byte of 16-bit samples).
inline int PnmSample(const TPnm& pnm, std::size_t index) {
  const std::size_t size = pnm.MaxValue > 255 ? 2 : 1;
  return static_cast<unsigned char>(pnm.Pixels.at(index * size));
}

// The pixels of `image` that differ from the PNM's (16-bit samples by their high byte).
inline int PnmDifferences(const TPixelGraphic& image, const TPnm& pnm) {
  int differences = 0;
  for (int y = 0; y < pnm.Height; ++y) {
    for (int x = 0; x < pnm.Width; ++x) {
      const std::size_t i = std::size_t(y) * pnm.Width + x;
      TColor expected;
      if (pnm.Kind == '4') {
        const std::size_t rowBytes = (pnm.Width + 7) / 8;
        const bool black = (static_cast<unsigned char>(pnm.Pixels.at(y * rowBytes + x / 8)) >> (7 - x % 8)) & 1;
        expected = black ? RGBColor(0, 0, 0) : RGBColor(255, 255, 255);
      } else if (pnm.Kind == '5') {
        const int v = PnmSample(pnm, i);
        expected = RGBColor(v, v, v);
      } else {
        expected = RGBColor(PnmSample(pnm, 3 * i), PnmSample(pnm, 3 * i + 1), PnmSample(pnm, 3 * i + 2));
      }
      if (image.GetRGBPixel(x, y) != expected) ++differences;
    }
  }
  return differences;
}

}  // namespace lumora::test
