#pragma once
// The metadata a picture brings from its file and a save writes again: the EXIF block,
// the XMP packet, the ICC profile and the IPTC record, with what happened to the pixels since, so that
// what is written still describes them.
#include <cstdint>
#include <vector>

namespace lumora {

struct TPictureMetadata {
  std::vector<std::uint8_t> Exif;         // TIFF-structured, from its byte-order mark
  std::vector<std::uint8_t> Xmp;          // the XMP packet (UTF-8 XML)
  std::vector<std::uint8_t> IccProfile;   // the profile of the pixels as the file stores them
  std::vector<std::uint8_t> Iptc;         // the IPTC record (captions, keywords, credits)
  bool IccConverted = false;              // the pixels were converted from IccProfile to sRGB
  bool TurnedUpright = false;             // the pixels were turned as the stored orientation says
  bool PixelsChanged = false;             // edited since loading: the EXIF thumbnail shows them no more
  int LoadedWidth = 0, LoadedHeight = 0;  // the size the pixels had when the blocks were taken

  bool Empty() const { return Exif.empty() && Xmp.empty() && IccProfile.empty() && Iptc.empty(); }
};

// The blocks a writer puts into the file it writes, each empty when there is none.
struct TMetadataToWrite {
  std::vector<std::uint8_t> Exif;
  std::vector<std::uint8_t> Xmp;
  std::vector<std::uint8_t> IccProfile;
  std::vector<std::uint8_t> Iptc;
};

// What a picture of `width` x `height` with this metadata writes: an EXIF block that says
// orientation 1 when the pixels were turned upright and has no thumbnail when they were
// turned, changed or resized, and the written size as its pixel dimensions after a
// resize; the XMP orientation likewise; no profile after a
// conversion to sRGB (sRGB is what a file without one means).
TMetadataToWrite MetadataToWrite(const TPictureMetadata& metadata, int width, int height);

// Takes the location out: the EXIF GPS directory goes (the rest stays), and an XMP packet
// that names a location is left out. The command line's --strip-gps and the web
// gallery's "Remove location data" call it.
void RemoveLocationData(TPictureMetadata& metadata);

// What a conversion keeps of a picture's metadata (lumora-cli convert: --strip-gps, --strip).
enum class TMetadataKept { All, AllButLocation, None };

// The metadata a converted picture writes: the loaded picture's (taken before any step
// ran, since a step may replace the picture), marked changed when steps ran, less what
// `kept` leaves out.
TPictureMetadata ConvertedMetadata(TPictureMetadata loaded, bool stepsRan, TMetadataKept kept);

}  // namespace lumora
