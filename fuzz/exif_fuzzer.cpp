// EXIF blocks come from any file the user clicks while the EXIF window is open. Reading
// must end quickly with a bounded listing of valid UTF-8 text, whatever the bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/exif_readable.h"
#include "formats/exif_reader.h"

namespace {

bool ValidUtf8(const std::string& s) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  const std::string again = lumora::exif::DecodeText(bytes);
  // Decoding valid UTF-8 without controls gives it back (up to the character cap).
  return s.size() > 4 * lumora::exif::kMaxTextCharacters || again == s.substr(0, again.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const auto listing = lumora::exif::ListExif(std::span(data, size));
  if (listing.Rows.size() > lumora::exif::kMaxRows) std::abort();
  for (const auto& row : listing.Rows) {
    if (row.Value.size() > 4 * lumora::exif::kMaxUndefinedBytes + 32) std::abort();
    if (row.Type == 2 && !ValidUtf8(row.Value)) std::abort();
    if (lumora::exif::ReadableValue(row).empty() != row.Value.empty()) std::abort();
  }
  // A decoded position is always on the globe.
  if (listing.Gps)
    if (const auto p = lumora::exif::GpsPosition(*listing.Gps);
        p && (!(std::fabs(p->Latitude) <= 90) || !(std::fabs(p->Longitude) <= 180)))
      std::abort();
  // The orientation the upright load applies is 1 to 8 or none, whatever the block holds.
  for (const int ifd : {0, 1, 2})
    if (const auto orientation = lumora::exif::ExifOrientation(listing, ifd);
        orientation && (*orientation < 1 || *orientation > 8))
      std::abort();
  return 0;
}
