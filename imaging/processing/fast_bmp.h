#pragma once
// TFastBMP: the pixel effects' view of a 24-bit picture as rows from the top, three bytes
// per pixel (blue, green, red). It shares the picture's memory (the picture's row size is
// already 3 * Width + Width mod 4), so making one copies nothing; the picture must stay
// 24-bit and keep its size while the view is used.
#include <cstdint>
#include <vector>

#include "imaging/core/pixel_graphic.h"

namespace lumora {

class TFastBMP {
 public:
  // Raises EPGInvalidBitCountNum when the picture is not 24-bit.
  explicit TFastBMP(TPixelGraphic& image);

  int Width = 0;
  int Height = 0;
  int Gap = 0;      // padding bytes after each row: Width mod 4
  int RowSize = 0;  // 3 * Width + Gap
  // Rows[y] is row y from the top.
  std::vector<std::uint8_t*> Rows;

  TPixelGraphic& Image() const { return *image_; }
  // The same picture (two views over one picture alias each other).
  bool SameImage(const TFastBMP& other) const { return image_ == other.image_; }
  // Copies the pixels of a view of the same size.
  void CopyFrom(const TFastBMP& other);

 private:
  TPixelGraphic* image_;
};

}  // namespace lumora
