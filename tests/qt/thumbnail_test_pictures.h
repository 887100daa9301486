#pragma once
// Picture files for the thumbnail explorer's and the sheet creator's tests.
#include <QFile>
#include <QString>

#include "imaging/core/pixel_graphic.h"

namespace lumora::test {

// A w x h picture of one colour (0x00BBGGRR), in the format of the path's extension.
inline void WritePicture(const QString& path, int w, int h, TColor colour) {
  TPixelGraphic picture;
  picture.Allocate(w, h, 3);
  picture.SetFillColor(colour);
  picture.Clear();
  picture.SaveToFile(QFile::encodeName(path).toStdString());
}

// A w x h picture whose channels run across and down, `k` choosing which (for pictures
// that look apart in screenshots).
inline void WriteGradient(const QString& path, int w, int h, int k) {
  TPixelGraphic picture;
  picture.Allocate(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.SetPixel(
          x, y,
          TColor((x * 255 / w) << (8 * (k % 3)) | (y * 255 / h) << (8 * ((k + 1) % 3)) | 0x50 << (8 * ((k + 2) % 3))));
  picture.SaveToFile(QFile::encodeName(path).toStdString());
}

}  // namespace lumora::test
