#pragma once
// The metadata blocks a picture file carries beside its pixels, collected so that a save
// can write them again: the EXIF block (TIFF-structured, from its byte-order mark), the
// XMP packet, the ICC profile and the IPTC record. JPEG (APP1 "Exif", APP1 XMP, APP2
// "ICC_PROFILE" joined in order, APP13 Photoshop resources joined in order), PNG (eXIf, iCCP, iTXt "XML:com.adobe.xmp"), WebP (EXIF, XMP, ICCP chunks)
// and TIFF (the profile and XMP tags of the first page, and an EXIF block made of its
// descriptive tags and the sub-directories they point at).
//
// Hostile files are read safely: every length is checked against the file, the walks
// are bounded, and a block larger than kMaxBlockBytes is left out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumora {
class TByteSource;
}

namespace lumora::metadata {

inline constexpr std::size_t kMaxBlockBytes = 16 << 20;

struct TMetadataBlocks {
  std::vector<std::uint8_t> Exif;
  std::vector<std::uint8_t> Xmp;
  std::vector<std::uint8_t> Icc;
  std::vector<std::uint8_t> Iptc;  // the IPTC record of a JPEG's Photoshop resources (APP13)
};

TMetadataBlocks ReadMetadataBlocks(const TByteSource& file);
TMetadataBlocks ReadMetadataBlocks(std::span<const std::uint8_t> file);
// Nothing when the file cannot be opened.
TMetadataBlocks ReadMetadataFile(const std::string& path);

// The EXIF block of an ISOBMFF "Exif" item (AVIF, HEIF): the payload starts with the
// 32-bit offset of the TIFF header after it; some writers leave the offset out or keep
// "Exif\0\0" in front. Empty when no TIFF header is where the payload says.
std::vector<std::uint8_t> ExifFromItemPayload(std::span<const std::uint8_t> payload);

// The JPEG file with its EXIF and XMP segments replaced: those it has (extended XMP among
// them) are left out, and `exif` and `xmp` (each when not empty and when it fits one
// segment) put after the start and the JFIF segment. Every other byte is the file's own, so
// the picture is unchanged. None when the file's segments cannot be walked to the image data.
std::optional<std::vector<std::uint8_t>> JpegWithMetadata(std::span<const std::uint8_t> jpeg,
                                                          std::span<const std::uint8_t> exif,
                                                          std::span<const std::uint8_t> xmp);

// The identifiers that start the JPEG segments of the blocks.
inline constexpr char kJpegExifId[] = "Exif\0";                       // 6 bytes with the end zero
inline constexpr char kJpegXmpId[] = "http://ns.adobe.com/xap/1.0/";  // 29 bytes with the end zero
inline constexpr char kJpegIccId[] = "ICC_PROFILE";                   // 12 bytes, then number and count
inline constexpr char kJpegXmpExtensionId[] = "http://ns.adobe.com/xmp/extension/";  // 35 bytes with the end zero

}  // namespace lumora::metadata
