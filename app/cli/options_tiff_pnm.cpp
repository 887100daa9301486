// Options of `lumora-cli convert` for the TIFF and PBM/PGM/PPM writers.
#include "app/cli/cli_options.h"

namespace lumora::cli {

// Returns true when args[i] is one of the TIFF or PNM options and has been applied to
// options.settings, and false otherwise so the caller can try another parser; a bad value throws
// TUsageError.
bool ParseTIFFPNMOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options) {
  const std::string& a = args[i];
  TCodecSettings& s = options.settings;
  if (a == "--tiff-compression") {
    const std::string& v = OptionValue(args, i);
    // Each accepted name sets TIFFWriteCompression to its own numeric code; any other value,
    // including an upper-case name, is a usage error.
    if (v == "none") s.TIFFWriteCompression = 1;
    else if (v == "packbits") s.TIFFWriteCompression = 32773;
    else if (v == "lzw") s.TIFFWriteCompression = 5;
    else if (v == "deflate") s.TIFFWriteCompression = 8;
    else throw TUsageError{"--tiff-compression takes none, packbits, lzw or deflate, not " + v};
  } else if (a == "--tiff-byte-order") {
    const std::string& v = OptionValue(args, i);
    // "ii" stores 0 and "mm" stores 1, matched case-sensitively.
    if (v == "ii") s.TIFFWriteByteOrder = 0;
    else if (v == "mm") s.TIFFWriteByteOrder = 1;
    else throw TUsageError{"--tiff-byte-order takes ii or mm, not " + v};
  } else if (a == "--tiff-cmyk") {
    s.TIFFWriteCMYK = true;
  } else if (a == "--tiff-white-is-zero") {
    s.TIFFWriteWhiteIsZero = true;
  } else if (a == "--pnm-binary") {  // the default; still accepted
    s.PXMWriteBinary = true;
  } else if (a == "--pnm-ascii") {
    s.PXMWriteBinary = false;
  } else {
    return false;
  }
  return true;
}

}  // namespace lumora::cli
