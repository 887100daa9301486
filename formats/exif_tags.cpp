/*
 * Maps tag numbers to the names the EXIF window shows, by binary search in a constant table sorted
 * by tag. Tags missing from the table get a name built from their number.
 */
#include "formats/exif_tags.h"

#include <algorithm>
#include <iterator>

namespace lumora::exif {
namespace {

// One row of the table: a tag and its name, a string literal that lives as long as the program.
struct TTagName {
  std::uint16_t tag;
  const char* name;
};

// Sorted by tag, for the binary search below.
constexpr TTagName kTagNames[] = {
    {254, "NewSubFile Type"},
    {256, "ImageWidth"},
    {257, "ImageLength"},
    {258, "BitsPerSample"},
    {259, "Compression"},
    {262, "PhotometricInterpretation"},
    {266, "FillOrder"},
    {269, "DocumentName"},
    {270, "ImageDescription"},
    {271, "Make"},
    {272, "Model"},
    {273, "StripOffsets"},
    {274, "Orientation"},
    {277, "SamplesPerPixel"},
    {278, "RowsPerStrip"},
    {279, "StripByteCounts"},
    {282, "XResolution"},
    {283, "YResolution"},
    {284, "PlanarConfiguration"},
    {296, "ResolutionUnit"},
    {301, "TransferFunction"},
    {305, "Software"},
    {306, "DateTime"},
    {315, "Artist"},
    {318, "WhitePoint"},
    {319, "PrimaryChromaticities"},
    {342, "TransferRange"},
    {512, "JPEGProc"},
    {513, "JPEGInterchangeFormat"},
    {514, "JPEGInterchangeFormatLength"},
    {529, "YCbCrCoefficients"},
    {530, "YCbCrSubSampling"},
    {531, "YCbCrPositioning"},
    {532, "ReferenceBlackWhite"},
    {33421, "CFARepeatPatternDim"},
    {33422, "CFAPattern"},
    {33423, "BatteryLevel"},
    {33432, "Copyright"},
    {33434, "Exposure Time"},
    {33437, "F Number"},
    {33723, "IPTC/NAA"},
    {34665, "ExifOffset"},
    {34675, "InterColorProfile"},
    {34850, "Exposure Program"},
    {34852, "SpectralSensitivity"},
    {34853, "GPSInfo"},
    {34855, "ISO Speed Rating"},
    {34856, "OECF"},
    {36864, "Exif Version"},
    {36867, "DateTime Original"},
    {36868, "DateTime Digitized"},
    {37121, "Component Configuration"},
    {37122, "Compressed Bits Per Pixel"},
    {37377, "Shutter Speed Value"},
    {37378, "Aperture Value"},
    {37379, "Brightness Value"},
    {37380, "Exposure Bias Value"},
    {37381, "Max Aperture Value"},
    {37382, "Subject Distance"},
    {37383, "Metering Mode"},
    {37384, "Light Source"},
    {37385, "Flash"},
    {37386, "Focal Length"},
    {37500, "Maker Note"},
    {37510, "User Comment"},
    {37520, "SubSecTime"},
    {37521, "SubSecTimeOriginal"},
    {37522, "SubSecTimeDigitized"},
    {40960, "Flash Pix Version"},
    {40961, "Color Space"},
    {40962, "Exif Image Width"},
    {40963, "Exif Image Height"},
    {40964, "Related Sound File"},
    {40965, "Exif Interoperability Offset"},
    {41486, "Focal Plane X Resolution"},
    {41487, "Focal Plane Y Resolution"},
    {41488, "Focal Plane Resolution Unit"},
    {41495, "Sensing Method"},
    {41728, "File Source"},
    {41729, "Scene Type"},
};
// Pins the table's size: adding or removing a name fails to compile until this count changes too.
// Order is not checked, so a new entry must go where its number keeps the table ascending.
static_assert(std::size(kTagNames) == 80);

}  // namespace

std::string TagName(std::uint16_t tag) {
  const auto* end = std::end(kTagNames);
  // lower_bound finds the first entry whose tag is not less than the one asked for; it is a match
  // only when the tags are equal. E.g. 34665 finds "ExifOffset".
  const auto* it = std::lower_bound(std::begin(kTagNames), end, tag,
                                    [](const TTagName& entry, std::uint16_t t) { return entry.tag < t; });
  if (it != end && it->tag == tag) return it->name;
  // E.g. tag 50000 gives "Undefined (50000)".
  return "Undefined (" + std::to_string(tag) + ")";
}

}  // namespace lumora::exif
