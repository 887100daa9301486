#pragma once
// EXIF values as people read them: "1/125 s", "f/7.1", "50 mm", the flash, metering and
// orientation in words, dates in the locale's format, the GPS position in degrees and a
// map address for it. The EXIF window's second column and `lumora-cli exif --readable`
// show these texts.
#include <functional>
#include <optional>
#include <string>

#include "formats/exif_reader.h"

namespace lumora::exif {

// A date and time as EXIF writes it ("2024:05:03 14:22:10").
struct TExifDateTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
std::optional<TExifDateTime> ParseExifDateTime(const std::string& text);
// The date in the C library's locale for dates and times ("%x %X"): the program sets it
// from the user's environment at start.
std::string LocaleDateTime(const TExifDateTime& date);

using TDateFormat = std::function<std::string(const TExifDateTime&)>;

// The row's value as people read it; the raw value where there is nothing to add (or it
// cannot be read: a zero denominator, a date that is not one).
std::string ReadableValue(const TExifRow& row, const TDateFormat& formatDate = LocaleDateTime);

struct TGpsPosition {
  double Latitude = 0, Longitude = 0;  // degrees, north and east positive
  std::optional<double> Altitude;      // metres above sea level (negative below)
};
// The position the GPS fields give, when both coordinates are whole and in range.
std::optional<TGpsPosition> GpsPosition(const TGpsFields& fields);
// "48.85837° N, 2.294481° E" (and ", 35 m" with an altitude).
std::string GpsText(const TGpsPosition& position);
// The position on OpenStreetMap, for the default browser.
std::string MapAddress(const TGpsPosition& position);

}  // namespace lumora::exif
