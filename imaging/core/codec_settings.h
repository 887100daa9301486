#pragma once
// The library-wide codec settings. The UI thread changes them; readers and writers
// take a snapshot at the start of each operation, so a preview worker never sees a
// setting change half-way through a file.
#include <cstdint>

namespace lumora {

struct TCodecSettings {
  double DisplayGamma = 2.2;  // an sRGB display
  bool GammaCorrectionOnRead = true;
  bool ColorManagement = true;  // pictures with a colour profile converted to sRGB on load
  bool BMP16BitRounding = true;
  int JPEGReadDCTMethod = 0;   // 0 accurate integer, 1 fast integer, 2 floating point
  int JPEGWriteDCTMethod = 2;
  int JPEGQuality = 80;        // 1..100
  bool JPEGProgressive = false;
  bool PNGUseFileBackground = true;
  bool PNGWriteGamma = true;
  bool PXMWriteBinary = false;
  bool TIFFCountImages = false;
  int TIFFMaxImages = 1000;
  int TIFFWriteCompression = 1;  // 1 none, 5 LZW, 8 Deflate, 32773 PackBits
  int TIFFWriteByteOrder = 0;    // 0 "II", 1 "MM"
  bool TIFFWriteCMYK = false;
  bool TIFFWriteWhiteIsZero = false;
  int TIFFResolutionUnit = 1;    // 0 none, 1 inch, 2 centimetre
  std::int32_t TIFFXResolutionNum = 300;
  std::int32_t TIFFXResolutionDen = 1;
  std::int32_t TIFFYResolutionNum = 300;
  std::int32_t TIFFYResolutionDen = 1;
  int WEBPQuality = 75;          // 0..100
  bool WEBPLossless = false;
  int AVIFQuality = 60;          // 0..100
  int AVIFSpeed = 6;             // 0 slowest, best .. 10 fastest
};

// A copy of the current settings: this thread's own (TThreadCodecSettings) where it has
// them, else the library-wide ones.
TCodecSettings CodecSettings();
void SetCodecSettings(const TCodecSettings& settings);

// Changes some settings for the lifetime of the object (tests, one CLI run).
class TScopedCodecSettings {
 public:
  explicit TScopedCodecSettings(const TCodecSettings& settings) : saved_(CodecSettings()) {
    SetCodecSettings(settings);
  }
  ~TScopedCodecSettings() { SetCodecSettings(saved_); }
  TScopedCodecSettings(const TScopedCodecSettings&) = delete;
  TScopedCodecSettings& operator=(const TScopedCodecSettings&) = delete;

 private:
  TCodecSettings saved_;
};

// Settings for the calling thread only, for the lifetime of the object: one operation
// (a conversion with its own JPEG quality) that must not change what the editor and the
// other threads use. Nests; the library-wide settings stay as they are.
class TThreadCodecSettings {
 public:
  explicit TThreadCodecSettings(const TCodecSettings& settings);
  ~TThreadCodecSettings();
  TThreadCodecSettings(const TThreadCodecSettings&) = delete;
  TThreadCodecSettings& operator=(const TThreadCodecSettings&) = delete;

 private:
  TCodecSettings settings_;
  const TCodecSettings* outer_;
};

}  // namespace lumora
