#pragma once
// Picture files for the tool windows' tests: real JPEG files with an EXIF block built in
// the test, GIF and TIFF files from the image library's writers.
#include <QFile>
#include <QString>

#include <memory>

#include "imaging/core/pixel_graphic.h"
#include "tests/formats/exif_block_builder.h"
#include "qt_test_support.h"
#include "tests/support/test_files.h"

namespace lumora::test {

// A `width` x `height` 24-bit picture, left half red, right half white.
inline std::unique_ptr<TPixelGraphic> TwoColorPicture(int width, int height) {
  auto picture = std::make_unique<TPixelGraphic>();
  picture->Allocate(width, height, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture->SetRGBPixel(x, y, x < width / 2 ? RGBColor(255, 0, 0) : RGBColor(255, 255, 255));
  return picture;
}

// A `width` x `height` picture of one colour, written in the format of the path's extension.
inline void WriteSolidPicture(const QString& path, int width, int height, TColor color) {
  TPixelGraphic picture;
  picture.Allocate(width, height, 3);
  picture.FillColor = color;
  picture.Clear();
  picture.SaveToFile(QFile::encodeName(path).toStdString());
}

// A JPEG file whose EXIF block (right after the start of image) names the camera.
inline void WriteExifJpeg(const QString& path, exif::TByteOrder order, const std::string& make,
                          const std::string& dateTime = "2001:05:12 14:03:22") {
  const std::string name = QFile::encodeName(path).toStdString();
  TwoColorPicture(40, 30)->SaveToFile(name);
  Bytes jpeg = ReadFileBytes(name);
  const Bytes block = BuildBlock(order, {{Ascii(271, make), Ascii(306, dateTime)}},
                                 std::vector<TEntry>{Numbers(33437, exif::kRational, {28, 10}),
                                                     Numbers(37380, exif::kSRational, {std::uint32_t(-1), 3}),
                                                     Bytes8(36864, exif::kUndefined, {48, 50, 49, 48})});
  Bytes segment;
  AppendSegment(segment, 0xE1, ExifSegmentData(block));
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  WriteFileBytes(name, jpeg);
}

}  // namespace lumora::test
