// PBM/PGM/PPM writer: plain (P1, P2, P3) or, with PXMWriteBinary, binary (P4, P5, P6)
// variants; the writer's extension decides which of the three.
#include "imaging/codecs/pnm_writer.h"
#include "imaging/codecs/rgb_rows.h"

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/core/codec_error.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/packed_rows.h"
#include "imaging/core/stream.h"
#include "imaging/core/two_stage_pipeline.h"

namespace lumora {
namespace {

constexpr TCodecError kError = TCodecError::Of<EPGPxMFileFormatWriter>("PBM, PGM, PPM: ");

// "0".."255" followed by a space, built once.
struct TDecimalTable {
  TDecimalTable() {
    for (int i = 0; i < 256; ++i) text[i] = std::to_string(i) + ' ';
  }
  std::string text[256];
};

const TDecimalTable& Decimals() {
  static const TDecimalTable table;
  return table;
}

class TPNMWriter : public TFileFormatWriter {
 public:
  TPNMWriter(std::string extension, std::string description, TColorResSet canWrite)
      : TFileFormatWriter(std::move(extension), std::move(description), true, canWrite, "TPxMFileFormatWriter") {}

  void WriteImage(TStream& stream, TPixelGraphic& image) override {
    const TCodecSettings settings = CodecSettings();
    int kind;  // 1 PBM, 2 PGM, 3 PPM
    if (Extension == "pbm") kind = 1;
    else if (Extension == "pgm") kind = 2;
    else if (Extension == "ppm") kind = 3;
    else kError.Raise(msgUnknownExtension, {Extension});
    if (image.GetEmpty() || image.Width() == 0 || image.Height() == 0) kError.Raise(msgZeroSize);
    // Checked before anything is written, so a refused image leaves the stream alone.
    static const char* const kNames[4] = {"", "PBM: ", "PGM: ", "PPM: "};
    static const int kBitCountNum[4] = {0, 0, 2, 3};
    if (image.BitCountNum() != kBitCountNum[kind]) kError.WithPrefix(kNames[kind]).Raise(msgInvalidColorRes);

    const bool binary = settings.PXMWriteBinary;
    const int width = image.Width(), height = image.Height();
    const std::string header = PnmHeader(kind, binary, width, height);
    stream.Write(header.data(), header.size());

    TProgressScope progress(image);
    if (binary) {
      WriteBinaryRows(stream, image, kind, progress);
      return;
    }
    std::string text;
    for (int y = 0; y < height; ++y) {
      PlainRow(kind, image.ScanLine(y), width, text);
      stream.Write(text.data(), text.size());
      progress.Step(y, height);
    }
  }

 private:
  // Binary rows go out some 256 KiB at a time: a write call per row costs more than the
  // row's bytes on a 24-megapixel picture. On a large picture the next piece is converted
  // on a second core while this thread writes the last one.
  static void WriteBinaryRows(TStream& stream, TPixelGraphic& image, int kind, TProgressScope& progress) {
    constexpr std::size_t kWriteBytes = 256 * 1024;
    constexpr std::size_t kOverlapBytes = std::size_t(8) << 20;
    const int width = image.Width(), height = image.Height();
    const std::size_t rowBytes = kind == 1 ? PackedRowBytes(width, 1) : std::size_t(width) * (kind == 2 ? 1 : 3);
    const int rowsPerPiece = int(std::clamp<std::size_t>(kWriteBytes / rowBytes, 1, std::size_t(height)));
    const int pieces = (height + rowsPerPiece - 1) / rowsPerPiece;
    std::vector<std::uint8_t> slots[2];
    for (auto& slot : slots) slot.reserve(rowBytes * std::size_t(rowsPerPiece));
    auto rowsOf = [&](int piece) { return std::pair(piece * rowsPerPiece, std::min(height, (piece + 1) * rowsPerPiece)); };
    RunTwoStages(
        pieces,
        [&](int piece, int slot) {
          slots[slot].clear();
          const auto [first, end] = rowsOf(piece);
          for (int y = first; y < end; ++y) BinaryRow(kind, image.ScanLine(y), width, slots[slot]);
        },
        [&](int piece, int slot) {
          stream.Write(slots[slot].data(), slots[slot].size());
          const auto [first, end] = rowsOf(piece);
          for (int y = first; y < end; ++y) progress.Step(y, height);
        },
        rowBytes * std::size_t(height) >= kOverlapBytes && std::thread::hardware_concurrency() >= 2);
  }

  // Appends the row's bytes to `out`.
  static void BinaryRow(int kind, const std::uint8_t* row, int width, std::vector<std::uint8_t>& out) {
    const std::size_t at = out.size();
    if (kind == 1) {
      // Index 0 is black, which is bit 1 in the file; padding bits stay 0.
      const int n = int(PackedRowBytes(width, 1));
      out.insert(out.end(), row, row + n);
      for (std::size_t i = at; i < out.size(); ++i) out[i] = std::uint8_t(~out[i]);
      ClearRowPadding(out.data() + at, width, 1);
    } else if (kind == 2) {
      out.insert(out.end(), row, row + width);
    } else {
      out.resize(at + size_t(3) * size_t(width));
      CopySwappingRedBlue(row, out.data() + at, size_t(width));
    }
  }

  // One line per row, numbers separated by single spaces.
  static void PlainRow(int kind, const std::uint8_t* row, int width, std::string& out) {
    out.clear();
    const TDecimalTable& dec = Decimals();
    if (kind == 1) {
      out.reserve(size_t(2) * size_t(width));
      for (int x = 0; x < width; ++x) {
        out += GetPackedIndex<1>(row, x) ? '0' : '1';
        out += ' ';
      }
    } else if (kind == 2) {
      out.reserve(size_t(4) * size_t(width));
      for (int x = 0; x < width; ++x) out += dec.text[row[x]];
    } else {
      out.reserve(size_t(12) * size_t(width));
      for (int x = 0; x < width; ++x) {
        out += dec.text[row[3 * x + 2]];
        out += dec.text[row[3 * x + 1]];
        out += dec.text[row[3 * x]];
      }
    }
    out.back() = '\n';
  }
};

}  // namespace

std::string PnmHeader(int kind, bool binary, int width, int height) {
  std::string header = "P" + std::to_string(binary ? kind + 3 : kind) + "\n" + std::to_string(width) + " " +
                       std::to_string(height) + "\n";
  if (kind != 1) header += "255\n";
  return header;
}

void AddPNMWriters(TWriterList& writers) {
  writers.push_back(std::make_unique<TPNMWriter>("pbm", "Portable Bitmap", ColorResBit(crBlackWhite)));
  writers.push_back(std::make_unique<TPNMWriter>("pgm", "Portable Graymap", ColorResBit(crGray256)));
  writers.push_back(std::make_unique<TPNMWriter>("ppm", "Portable Pixelmap", ColorResBit(crTrueColor)));
}

}  // namespace lumora
