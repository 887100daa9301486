/*
 * Turns EXIF rows, whose values are already text, into readable text, and GPS fields into a
 * position. ReadableValue picks a format by tag. It parses "n/d" rationals or decimal integers
 * from the row text and formats them with Number, a fixed-point form with trailing zeros stripped.
 * It passes parsed dates to the caller's formatter and looks up setting codes in Words. Whenever
 * none of these applies or parsing fails, the row's own text is returned. GpsPosition sums degree,
 * minute and second lists into signed decimal degrees, which GpsText and MapAddress then format.
 */
#include "formats/exif_readable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "formats/exif_tags.h"

namespace lumora::exif {
namespace {

constexpr std::uint16_t kExposureTime = 33434, kFNumber = 33437, kExposureProgram = 34850, kIsoSpeed = 34855,
                        kDateTimeOriginal = 36867, kDateTimeDigitized = 36868, kExposureBias = 37380,
                        kMeteringMode = 37383, kLightSource = 37384, kFlash = 37385, kFocalLength = 37386,
                        kColorSpace = 40961, kExposureMode = 41986, kWhiteBalance = 41987, kFocalLength35 = 41989,
                        kResolutionUnit = 296;

// A number with at most `decimals` places, without trailing zeros, in the C form (a point,
// whatever the locale): 7.1, 50, 0.33.
std::string Number(double value, int decimals) {
  char buffer[64];
  // The value is rounded to `decimals` places. If the text does not fit the buffer, the result is
  // empty.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return {};
  std::string text(buffer, end);
  // Zeros are stripped only when there is a point, so "50" with no decimals stays 50. "7.10"
  // becomes 7.1 and "2.00" becomes 2.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A small negative value rounded to zero gives "-0.00", which is stripped to "-0" and returned
  // as "0".
  return text == "-0" ? "0" : text;
}

// The first value of a rational row ("71/10"); none for a zero denominator or other text.
std::optional<double> Rational(const TExifRow& row) {
  if (row.Type != kRational && row.Type != kSRational) return std::nullopt;
  const std::string& v = row.Value;
  const auto slash = v.find('/');
  if (slash == std::string::npos) return std::nullopt;
  long long numerator = 0, denominator = 0;
  const auto a = std::from_chars(v.data(), v.data() + slash, numerator);
  const auto b = std::from_chars(v.data() + slash + 1, v.data() + v.size(), denominator);
  // Both sides must be whole integers filling their text, so a row with anything after the
  // denominator is rejected. A signed numerator is accepted.
  if (a.ec != std::errc() || a.ptr != v.data() + slash || b.ec != std::errc() || b.ptr != v.data() + v.size() ||
      denominator == 0)
    return std::nullopt;
  return double(numerator) / double(denominator);
}

std::optional<long long> Integer(const TExifRow& row) {
  // Only the unsigned integer types are read, and the whole text must be one decimal number.
  if (row.Type != kShort && row.Type != kLong && row.Type != kByte) return std::nullopt;
  long long value = 0;
  const auto r = std::from_chars(row.Value.data(), row.Value.data() + row.Value.size(), value);
  if (r.ec != std::errc() || r.ptr != row.Value.data() + row.Value.size()) return std::nullopt;
  return value;
}

std::string Exposure(double seconds) {
  if (seconds <= 0) return {};
  // Short times, and whole fractions of a second, as a camera shows them ("1/125 s",
  // "1/3 s"); others in seconds ("0.6 s", "2 s").
  const double per = 1 / seconds, whole = std::round(per);
  // 0.008 s is under 0.25, giving "1/125 s". 0.3333 s has per 3.0003, within 1% of 3, giving "1/3
  // s". 0.6 s has per 1.667, far from 2, giving "0.6 s". 2 s gives "2 s".
  if (seconds < 1 && (seconds < 0.25 || std::fabs(per - whole) < 0.01 * whole)) return "1/" + Number(whole, 0) + " s";
  return Number(seconds, 1) + " s";
}

std::string Flash(long long value) {
  if (value & 0x20) return "No flash function";
  // A value of 25 sets bit 0 for "Fired", (25>>3)&3 = 3 adds ", auto mode", and 25&6 = 0 adds no
  // return text, giving "Fired, auto mode".
  std::string text = value & 1 ? "Fired" : "Did not fire";
  static const char* const kModes[] = {"", ", compulsory", ", suppressed", ", auto mode"};
  text += kModes[(value >> 3) & 3];
  if ((value & 6) == 4) text += ", return not detected";
  if ((value & 6) == 6) text += ", return detected";
  if (value & 0x40) text += ", red-eye reduction";
  return text;
}

// Words of the tags whose numbers name a setting.
const std::map<std::uint16_t, std::map<long long, const char*>>& Words() {
  static const std::map<std::uint16_t, std::map<long long, const char*>> kWords = {
      {kTagOrientation,
       {{1, "Normal"},
        {2, "Mirrored horizontally"},
        {3, "Rotated 180\u00b0"},
        {4, "Mirrored vertically"},
        {5, "Mirrored horizontally, rotated 270\u00b0 clockwise"},
        {6, "Rotated 90\u00b0 clockwise"},
        {7, "Mirrored horizontally, rotated 90\u00b0 clockwise"},
        {8, "Rotated 270\u00b0 clockwise"}}},
      {kMeteringMode,
       {{0, "Unknown"},
        {1, "Average"},
        {2, "Center-weighted average"},
        {3, "Spot"},
        {4, "Multi-spot"},
        {5, "Pattern"},
        {6, "Partial"},
        {255, "Other"}}},
      {kExposureProgram,
       {{0, "Not defined"},
        {1, "Manual"},
        {2, "Normal program"},
        {3, "Aperture priority"},
        {4, "Shutter priority"},
        {5, "Creative program"},
        {6, "Action program"},
        {7, "Portrait mode"},
        {8, "Landscape mode"}}},
      {kLightSource,
       {{0, "Unknown"},
        {1, "Daylight"},
        {2, "Fluorescent"},
        {3, "Tungsten"},
        {4, "Flash"},
        {9, "Fine weather"},
        {10, "Cloudy weather"},
        {11, "Shade"},
        {255, "Other"}}},
      {kExposureMode, {{0, "Auto exposure"}, {1, "Manual exposure"}, {2, "Auto bracket"}}},
      {kWhiteBalance, {{0, "Auto"}, {1, "Manual"}}},
      {kColorSpace, {{1, "sRGB"}, {65535, "Uncalibrated"}}},
      {kResolutionUnit, {{1, "None"}, {2, "Inches"}, {3, "Centimetres"}}},
  };
  return kWords;
}

}  // namespace

std::optional<TExifDateTime> ParseExifDateTime(const std::string& text) {
  TExifDateTime d;
  char tail = 0;
  // The %c reads any character after the seconds, making sscanf return 7, so trailing text rejects
  // the date.
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d%c", &d.Year, &d.Month, &d.Day, &d.Hour, &d.Minute, &d.Second,
                  &tail) != 6)
    return std::nullopt;
  // A day up to 31 is accepted whatever the month, and second 60 is allowed. The negative checks
  // are needed because %d accepts a sign.
  if (d.Year < 1 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > 31 || d.Hour > 23 || d.Minute > 59 ||
      d.Second > 60 || d.Hour < 0 || d.Minute < 0 || d.Second < 0)
    return std::nullopt;
  return d;
}

std::string LocaleDateTime(const TExifDateTime& date) {
  std::tm tm{};
  tm.tm_year = date.Year - 1900;
  tm.tm_mon = date.Month - 1;
  tm.tm_mday = date.Day;
  tm.tm_hour = date.Hour;
  tm.tm_min = date.Minute;
  tm.tm_sec = date.Second;
  char buffer[128];
  // %x %X follow the current C locale. If the text does not fit, strftime returns 0 and the result
  // is empty.
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &tm);
  return std::string(buffer, n);
}

std::string ReadableValue(const TExifRow& row, const TDateFormat& formatDate) {
  std::string text;
  switch (row.Tag) {
    case kExposureTime:
      if (const auto v = Rational(row)) text = Exposure(*v);
      break;
    case kFNumber:
      if (const auto v = Rational(row); v && *v > 0) text = "f/" + Number(*v, 1);
      break;
    case kFocalLength:
      if (const auto v = Rational(row); v && *v > 0) text = Number(*v, 1) + " mm";
      break;
    case kFocalLength35:
      if (const auto v = Integer(row); v && *v > 0) text = std::to_string(*v) + " mm";
      break;
    case kIsoSpeed:
      if (const auto v = Integer(row)) text = "ISO " + std::to_string(*v);
      break;
    case kExposureBias:
      // Only a positive bias gets a "+"; zero stays bare.
      if (const auto v = Rational(row)) text = (*v > 0 ? "+" : "") + Number(*v, 2) + " EV";
      break;
    case kFlash:
      if (const auto v = Integer(row)) text = Flash(*v);
      break;
    case kTagDateTime:
    case kDateTimeOriginal:
    case kDateTimeDigitized:
      // Without a formatter, or with an unparsable date, the raw text is kept.
      if (const auto d = ParseExifDateTime(row.Value); d && formatDate) text = formatDate(*d);
      break;
    default:
      // A code missing from the table falls back to the row's text.
      if (const auto words = Words().find(row.Tag); words != Words().end()) {
        if (const auto v = Integer(row)) {
          if (const auto word = words->second.find(*v); word != words->second.end()) text = word->second;
        }
      }
  }
  return text.empty() ? row.Value : text;
}

std::optional<TGpsPosition> GpsPosition(const TGpsFields& fields) {
  const auto degrees = [](const std::vector<double>& dms) -> std::optional<double> {
    if (dms.empty()) return std::nullopt;
    double value = 0, unit = 1;
    for (double part : dms) {
      if (!std::isfinite(part) || part < 0) return std::nullopt;
      // Each part is divided by a further power of 60: {48, 30, 36} gives 48 + 0.5 + 0.01 = 48.51.
      // Parts after the third are summed the same way.
      value += part / unit;
      unit *= 60;
    }
    return value;
  };
  const auto lat = degrees(fields.Latitude), lon = degrees(fields.Longitude);
  const bool refs = (fields.LatitudeRef == "N" || fields.LatitudeRef == "S") &&
                    (fields.LongitudeRef == "E" || fields.LongitudeRef == "W");
  // Both references must be valid letters, and latitude over 90 or longitude over 180 is rejected.
  if (!lat || !lon || !refs || *lat > 90 || *lon > 180) return std::nullopt;
  TGpsPosition p;
  p.Latitude = fields.LatitudeRef == "S" ? -*lat : *lat;
  p.Longitude = fields.LongitudeRef == "W" ? -*lon : *lon;
  // The altitude is optional, is kept only when finite, and is negated below sea level.
  if (fields.Altitude && std::isfinite(*fields.Altitude))
    p.Altitude = fields.BelowSeaLevel ? -*fields.Altitude : *fields.Altitude;
  return p;
}

std::string GpsText(const TGpsPosition& p) {
  // A zero coordinate shows as N or E.
  std::string text = Number(std::fabs(p.Latitude), 6) + "\u00b0 " + (p.Latitude < 0 ? "S" : "N") + ", " +
                     Number(std::fabs(p.Longitude), 6) + "\u00b0 " + (p.Longitude < 0 ? "W" : "E");
  if (p.Altitude) text += ", " + Number(*p.Altitude, 1) + " m";
  return text;
}

std::string MapAddress(const TGpsPosition& p) {
  // Signed coordinates with six places serve as both the marker and the centre of the map view.
  const std::string lat = Number(p.Latitude, 6), lon = Number(p.Longitude, 6);
  return "https://www.openstreetmap.org/?mlat=" + lat + "&mlon=" + lon + "#map=15/" + lat + "/" + lon;
}

}  // namespace lumora::exif
