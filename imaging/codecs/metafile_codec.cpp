// The registry's metafile readers: "wmf" Windows Metafile and "emf" Enhanced Metafile.
// The picture is the metafile's size on the screen (130 pixels at most with PreviewLoad),
// cleared to white and drawn by the registered record player. Without a player a
// metafile is refused: a blank page would pass for the picture.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/metafile_format.h"
#include "imaging/codecs/metafile_renderer.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

// An empty prefix: metafile errors carry no format tag in front of their message.
constexpr TCodecError kError = TCodecError::Of<EPGMetafileReader>("");
constexpr TColor kMetafileBackground = 0x00FFFFFF;
constexpr int kPreviewLimit = 130;
// Atomic so a renderer registered on one thread is seen whole by readers on others; it stays
// nullptr until SetMetafileRenderer is called, and decoding is refused then.
std::atomic<TMetafileRenderer> g_renderer{nullptr};

// Sized from Remaining (a negative count gives an empty buffer), then cut to what Read really
// returned, so a short stream yields fewer bytes rather than trailing zeros.
std::vector<std::uint8_t> ReadAll(TStream& stream) {
  const int64_t remaining = stream.Remaining();
  std::vector<std::uint8_t> bytes(size_t(remaining > 0 ? remaining : 0));
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  return bytes;
}

// 1, 4 or 8 bits for a palette of 1-2, 3-16 or 17-256 entries; 24 otherwise.
int BitCountForPalette(int entries) {
  if (entries >= 1 && entries <= 2) return 1;
  if (entries >= 3 && entries <= 16) return 4;
  if (entries >= 17 && entries <= 256) return 8;
  // Zero entries also lands here: an EMF with no palette, or a WMF without CreatePalette, is read
  // as 24-bit.
  return 24;
}

class TMetafileReader : public TFileFormatReader {
 public:
  TMetafileReader(TMetafileKind kind, std::string extension, std::string description)
      : TFileFormatReader(std::move(extension), std::move(description), kError), kind_(kind) {
    HasSignature = true;
  }

  bool IsFormat(std::span<const std::uint8_t> header) const override {
    return kind_ == TMetafileKind::WMF ? IsWMFSignature(header) : IsEMFSignature(header);
  }

 protected:
  void DecodeImage(TStream& stream, TPixelGraphic& image, int) override {
    TProgressScope progress(image);
    progress.Step(2, 100);
    const std::vector<std::uint8_t> bytes = ReadAll(stream);
    const TMetafile mf = ParseMetafile(bytes, kind_, kError);
    // Loaded once into a local so a renderer swapped mid-decode cannot change the player between
    // the check and the call; it is checked only after parsing, so a malformed file still reports
    // an invalid metafile first.
    const TMetafileRenderer render = g_renderer.load();
    if (!render) kError.Raise(msgNoMetafilePlayer);
    progress.Step(17, 100);
    int width = mf.widthPx, height = mf.heightPx;
    // The longer side becomes 130 and the other keeps the ratio: 400 by 200 gives a scale of 0.325
    // and 130 by 65; 1000 by 1 rounds 0.13 to 0 and the clamp lifts it to 1.
    if (image.PreviewLoad && (width > kPreviewLimit || height > kPreviewLimit)) {
      const double scale = double(kPreviewLimit) / std::max(width, height);
      width = std::clamp(int(std::nearbyint(width * scale)), 1, kPreviewLimit);
      height = std::clamp(int(std::nearbyint(height * scale)), 1, kPreviewLimit);
    }
    const int bitCount = BitCountForPalette(mf.paletteEntries);
    CheckImageSize(width, height, bitCount);
    image.Allocate(width, height, TPixelGraphic::BitCountToNum(bitCount));
    if (bitCount <= 8) {
      image.SetPaletteCount(mf.paletteEntries);
      // Bounded by both counts; only a WMF CreatePalette fills the palette vector, so for an EMF
      // this loop sets no colours.
      for (int i = 0; i < mf.paletteEntries && i < int(mf.palette.size()); ++i) {
        const std::uint32_t c = mf.palette[size_t(i)];
        // Entries are 0x00BBGGRR, so the low byte is red and the third byte is blue.
        image.SetPaletteColor(i, RGBColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
      }
    }
    // White is filled before the player runs, so anything the records do not paint stays white.
    image.SetFillColor(kMetafileBackground);
    image.Clear();
    progress.Step(32, 100);
    render(mf, image);
    progress.Step(100, 100);
    image.Changed();
  }

  // Reports the metafile's full screen size; the preview scaling of DecodeImage is not applied
  // here.
  void DescribeImage(TStream& stream, int, TImageInfo& info) override {
    const std::vector<std::uint8_t> bytes = ReadAll(stream);
    const TMetafile mf = ParseMetafile(bytes, kind_, kError);
    info = TImageInfo{};
    info.Width = mf.widthPx;
    info.Height = mf.heightPx;
    info.ImageCount = 1;
    info.BitCount = BitCountForPalette(mf.paletteEntries);
    // A palette bit count n reads as 2^n colours: 4 bits gives "16".
    info.ColorsText = info.BitCount == 24 ? "16.7M" : std::to_string(1 << info.BitCount);
    if (kind_ == TMetafileKind::WMF) info.ExtraText = mf.placeable ? "Placeable, Aldus header" : "No header";
  }

 private:
  TMetafileKind kind_;
};

}  // namespace

// Readers pick up the new player at their next decode; passing nullptr makes later decodes refuse
// metafiles.
void SetMetafileRenderer(TMetafileRenderer renderer) { g_renderer.store(renderer); }
TMetafileRenderer MetafileRenderer() { return g_renderer.load(); }

void RegisterMetafileFormats(TReaderList& readers, TWriterList&) {
  readers.push_back(std::make_unique<TMetafileReader>(TMetafileKind::WMF, "wmf", "Windows Metafile"));
  readers.push_back(std::make_unique<TMetafileReader>(TMetafileKind::EMF, "emf", "Enhanced Metafile"));
}

}  // namespace lumora
