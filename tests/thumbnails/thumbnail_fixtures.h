#pragma once
// Small picture files and a private thumbnail cache for the thumbnail engine's tests.
#include <sys/stat.h>
#include <sys/time.h>

#include <array>
#include <cstdint>
#include <string>

#include "imaging/core/pixel_graphic.h"
#include "tests/support/test_files.h"

namespace lumora::test {

// A w x h picture of one colour (0x00BBGGRR) saved in the format of the path's extension.
inline void WritePicture(const std::string& path, int w, int h, TColor colour) {
  TPixelGraphic picture;
  picture.Allocate(w, h, 3);
  picture.SetFillColor(colour);
  picture.Clear();
  picture.SaveToFile(path);
}

// The pixel at (x, y) of a 24-bit picture as blue, green, red bytes.
inline std::array<int, 3> Bgr(const TPixelGraphic& picture, int x, int y) {
  const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

inline bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

inline int ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

inline void SetModificationTime(const std::string& path, std::int64_t seconds) {
  const timeval times[2] = {{seconds, 0}, {seconds, 0}};
  utimes(path.c_str(), times);
}

}  // namespace lumora::test
