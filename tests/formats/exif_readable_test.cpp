// EXIF values as people read them, and the GPS directory decoded to degrees.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "formats/exif_readable.h"
#include "formats/exif_tags.h"
#include "tests/formats/exif_block_builder.h"

namespace lumora::exif {
namespace {

// Count is always 1; only the tag, the type and the value text vary per case.
TExifRow Row(std::uint16_t tag, std::uint16_t type, std::string value) {
  TExifRow row;
  row.Tag = tag;
  row.Type = type;
  row.Count = 1;
  row.Value = std::move(value);
  return row;
}

// Passed to ReadableValue as the date formatter, so the expected text does not depend on the
// locale.
std::string Iso(const TExifDateTime& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second);
  return text;
}

TEST(ExifReadableTest, ValuesAsPeopleReadThem) {
  struct TCase {
    std::uint16_t tag, type;
    const char* raw;
    const char* readable;
  };
  // Rationals are reduced before they are shown: 10/1250 becomes 1/125 s, and 13/10 becomes the
  // decimal 1.3 s. Exposure bias gets two decimal places and a sign, so 2/3 reads +0.67 EV, while
  // zero gets no sign.
  const TCase cases[] = {
      {33434, kRational, "1/125", "1/125 s"},
      {33434, kRational, "10/1250", "1/125 s"},
      {33434, kRational, "1/3", "1/3 s"},
      {33434, kRational, "2/1", "2 s"},
      {33434, kRational, "13/10", "1.3 s"},
      {33434, kRational, "6/10", "0.6 s"},
      {33434, kRational, "1/0", "1/0"},  // no value: the raw text
      {33437, kRational, "71/10", "f/7.1"},
      {33437, kRational, "8/1", "f/8"},
      {33437, kRational, "28/10", "f/2.8"},
      {37386, kRational, "50/1", "50 mm"},
      {37386, kRational, "43/10", "4.3 mm"},
      {41989, kShort, "75", "75 mm"},
      {34855, kShort, "200", "ISO 200"},
      {37380, kSRational, "-1/3", "-0.33 EV"},
      {37380, kSRational, "2/3", "+0.67 EV"},
      {37380, kSRational, "0/1", "0 EV"},
      {37385, kShort, "0", "Did not fire"},
      {37385, kShort, "1", "Fired"},
      {37385, kShort, "16", "Did not fire, suppressed"},
      {37385, kShort, "25", "Fired, auto mode"},
      {37385, kShort, "89", "Fired, auto mode, red-eye reduction"},
      {37385, kShort, "9", "Fired, compulsory"},
      {37385, kShort, "7", "Fired, return detected"},
      {37385, kShort, "32", "No flash function"},
      {37383, kShort, "5", "Pattern"},
      {37383, kShort, "2", "Center-weighted average"},
      {37383, kShort, "3", "Spot"},
      {37383, kShort, "77", "77"},  // no word for it
      {274, kShort, "1", "Normal"},
      {274, kShort, "6", "Rotated 90\u00b0 clockwise"},
      {274, kShort, "8", "Rotated 270\u00b0 clockwise"},
      {274, kShort, "3", "Rotated 180\u00b0"},
      {274, kShort, "2", "Mirrored horizontally"},
      {34850, kShort, "3", "Aperture priority"},
      {40961, kShort, "65535", "Uncalibrated"},
      {272, kAscii, "Model X", "Model X"},  // text stays as it is
      {37385, kAscii, "1", "1"},            // a number of the wrong type is not read
  };
  // The tag and the raw text identify the failing case.
  for (const TCase& c : cases) EXPECT_EQ(ReadableValue(Row(c.tag, c.type, c.raw)), c.readable) << c.tag << " " << c.raw;
}

// A text that is not a valid year:month:day hour:minute:second, such as blanks, month 13 or one
// with trailing words, comes back as it was.
TEST(ExifReadableTest, DatesInTheLocalesFormat) {
  for (const std::uint16_t tag : {306, 36867, 36868})
    EXPECT_EQ(ReadableValue(Row(tag, kAscii, "2024:05:03 14:22:10"), Iso), "2024-05-03 14:22:10") << tag;
  EXPECT_EQ(ReadableValue(Row(306, kAscii, "    :  :     :  :  "), Iso), "    :  :     :  :  ");
  EXPECT_EQ(ReadableValue(Row(306, kAscii, "2024:13:03 14:22:10"), Iso), "2024:13:03 14:22:10");
  EXPECT_EQ(ReadableValue(Row(306, kAscii, "2024:05:03 14:22:10 extra"), Iso), "2024:05:03 14:22:10 extra");
  // The C library's locale decides the default form; the "C" locale's is month/day/year.
  std::setlocale(LC_TIME, "C");
  EXPECT_EQ(ReadableValue(Row(306, kAscii, "2024:05:03 14:22:10")), "05/03/24 14:22:10");
}

TEST(ExifReadableTest, GpsPositionInDegrees) {
  TGpsFields fields;
  fields.LatitudeRef = "N";
  fields.Latitude = {48, 51, 30.132};
  fields.LongitudeRef = "E";
  fields.Longitude = {2, 17, 40.1316};
  // Degrees, minutes and seconds add up: 48 + 51/60 + 30.132/3600 = 48.858370, and 2 + 17/60 +
  // 40.1316/3600 = 2.294481.
  const auto p = GpsPosition(fields);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->Latitude, 48.858370, 1e-6);
  EXPECT_NEAR(p->Longitude, 2.294481, 1e-6);
  EXPECT_EQ(GpsText(*p), "48.85837\u00b0 N, 2.294481\u00b0 E");
  EXPECT_EQ(MapAddress(*p), "https://www.openstreetmap.org/?mlat=48.85837&mlon=2.294481#map=15/48.85837/2.294481");

  // S and W make both coordinates negative, and BelowSeaLevel turns the 12.5 m altitude into -12.5
  // m in the text.
  fields.LatitudeRef = "S";
  fields.LongitudeRef = "W";
  fields.Altitude = 12.5;
  fields.BelowSeaLevel = true;
  const auto south = GpsPosition(fields);
  ASSERT_TRUE(south);
  EXPECT_LT(south->Latitude, 0);
  EXPECT_EQ(GpsText(*south), "48.85837\u00b0 S, 2.294481\u00b0 W, -12.5 m");

  // Positions that are not whole give none.
  const auto broken = [&](auto change) {
    TGpsFields f = fields;
    change(f);
    return GpsPosition(f).has_value();
  };
  EXPECT_FALSE(broken([](TGpsFields& f) { f.LatitudeRef = ""; }));
  EXPECT_FALSE(broken([](TGpsFields& f) { f.LongitudeRef = "X"; }));
  EXPECT_FALSE(broken([](TGpsFields& f) { f.Latitude.clear(); }));
  // A latitude of 91 degrees lies outside the valid range.
  EXPECT_FALSE(broken([](TGpsFields& f) { f.Latitude = {91}; }));
  EXPECT_FALSE(broken([](TGpsFields& f) { f.Longitude = {std::nan("")}; }));
}

// A block whose picture IFD points to a GPS directory, in both byte orders; the reader
// hands the fields apart from the listed rows.
TEST(ExifReadableTest, ReaderFindsTheGpsDirectory) {
  for (const TByteOrder order : {TByteOrder::Intel, TByteOrder::Motorola}) {
    test::TBlockWriter w(order);
    w.Header();
    // One entry in IFD0: the GPS directory follows it at 8 + 2 + 12 + 4.
    w.Ifd({test::Raw(kTagGpsOffset, kLong, 1, 26)});
    // The seconds are 30132/1000 = 30.132 and 401316/10000 = 40.1316, and reference W makes the
    // longitude negative. Tag 5 set to 1 together with altitude 35 gives -35.
    w.Ifd({test::Ascii(1, "N"), test::Numbers(2, kRational, {48, 1, 51, 1, 30132, 1000}), test::Ascii(3, "W"),
           test::Numbers(4, kRational, {2, 1, 17, 1, 401316, 10000}), test::Bytes8(5, kByte, {1}),
           test::Numbers(6, kRational, {35, 1})});
    const TExifListing listing = ListExif(test::JpegWithExif(w.bytes));
    ASSERT_EQ(listing.Rows.size(), 1u);  // the pointer; the GPS entries are not rows
    ASSERT_TRUE(listing.Gps);
    const auto p = GpsPosition(*listing.Gps);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->Latitude, 48.858370, 1e-6);
    EXPECT_NEAR(p->Longitude, -2.294481, 1e-6);
    EXPECT_EQ(p->Altitude, -35.0);
  }
}

// Target 26 is the real GPS directory, but its latitude degrees 48/0 have a zero denominator; 8
// points back at IFD0, and 5000 points past the block. Whatever GPS fields are read, none may form
// a position.
TEST(ExifReadableTest, HostileGpsDirectories) {
  // A pointer back to IFD0, past the block, or to a directory with zero denominators.
  for (const std::uint32_t target : {8u, 5000u, 26u}) {
    test::TBlockWriter w(TByteOrder::Intel);
    w.Header();
    w.Ifd({test::Raw(kTagGpsOffset, kLong, 1, target)});
    w.Ifd({test::Ascii(1, "N"), test::Numbers(2, kRational, {48, 0, 51, 1, 30, 1}), test::Ascii(3, "E"),
           test::Numbers(4, kRational, {2, 1})});
    const TExifListing listing = ListExif(test::JpegWithExif(w.bytes));
    if (listing.Gps) EXPECT_FALSE(GpsPosition(*listing.Gps)) << target;
  }
  // Cut short: every prefix reads without harm.
  test::TBlockWriter w(TByteOrder::Motorola);
  w.Header();
  w.Ifd({test::Raw(kTagGpsOffset, kLong, 1, 26)});
  w.Ifd({test::Ascii(1, "S"), test::Numbers(2, kRational, {10, 1, 0, 1, 0, 1}), test::Ascii(3, "E"),
         test::Numbers(4, kRational, {20, 1, 30, 1, 0, 1})});
  // Shorter prefixes only have to list without crashing. The whole block decodes to 10 degrees S,
  // which is -10, and 20 + 30/60 = 20.5 degrees E.
  for (std::size_t n = 0; n <= w.bytes.size(); ++n) {
    const test::Bytes cut(w.bytes.begin(), w.bytes.begin() + long(n));
    const TExifListing listing = ListExif(test::JpegWithExif(cut));
    if (n == w.bytes.size()) {
      ASSERT_TRUE(listing.Gps);
      const auto p = GpsPosition(*listing.Gps);
      ASSERT_TRUE(p);
      EXPECT_EQ(p->Latitude, -10.0);
      EXPECT_EQ(p->Longitude, 20.5);
    }
  }
}

}  // namespace
}  // namespace lumora::exif
