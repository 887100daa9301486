#include "imaging/codecs/jpeg_to_ppm.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "imaging/codecs/jpeg_icc.h"
#include "imaging/codecs/jpeg_lower_rows.h"
#include "imaging/codecs/jpeg_support.h"
#include "imaging/codecs/pnm_writer.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

constexpr int kPpmKind = 3;
constexpr int kBitsPerPixel = 24;
// A write call per row costs more than the row's bytes on a large picture.
constexpr std::size_t kPieceBytes = 256 * 1024;

// Rows gathered into pieces of some kPieceBytes, each handed to `write` with the number
// of its first row when full or when the part's last row is in.
class TRowPieces : public TJpegRowTarget {
 public:
  using TWrite = std::function<bool(int firstRow, const std::uint8_t* bytes, std::size_t size)>;

  TRowPieces(std::size_t rowBytes, int first, int end, TWrite write)
      : rowBytes_(rowBytes),
        rowsPerPiece_(int(std::max<std::size_t>(1, kPieceBytes / rowBytes))),
        pieceFirst_(first),
        end_(end),
        write_(std::move(write)),
        buffer_(rowBytes * std::size_t(rowsPerPiece_ + kJpegRowsPerCall)) {}

  void Room(int first, int count, JSAMPROW* rows) override {
    for (int i = 0; i < count; ++i) rows[i] = buffer_.data() + std::size_t(first - pieceFirst_ + i) * rowBytes_;
  }
  bool Filled(int first, int count) override {
    const int filledEnd = first + count;
    if (filledEnd - pieceFirst_ < rowsPerPiece_ && filledEnd < end_) return true;
    const bool written = write_(pieceFirst_, buffer_.data(), std::size_t(filledEnd - pieceFirst_) * rowBytes_);
    pieceFirst_ = filledEnd;
    return written;
  }

 private:
  std::size_t rowBytes_;
  int rowsPerPiece_;
  int pieceFirst_;
  int end_;
  TWrite write_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace

TJpegToPpm::TJpegToPpm(TStream& in, TPGWarningAction action, TJpegRowReading reading)
    : in_(in), start_(in.Seek(0, SeekOrigin::Current)), reading_(reading) {
  const TCodecSettings settings = CodecSettings();
  d_ = std::make_unique<TJpegDecompressor>(in, action);
  KeepIccSegments(*d_);
  d_->ReadHeader();
  j_decompress_ptr cinfo = &d_->cinfo;
  // A profile would be converted from on load; grey and CMYK files become other pictures.
  streamable_ = cinfo->out_color_space == JCS_RGB && cinfo->num_components == 3 &&
                (!settings.ColorManagement || JpegIccProfile(*d_).empty());
  if (!streamable_) return;
  SetPlainJpegOutput(cinfo, 1, JpegDCTMethod(settings.JPEGReadDCTMethod));
  JpegCall(d_->err, [cinfo] { jpeg_calc_output_dimensions(cinfo); });
  bytesLeft_ = in.Remaining() + std::int64_t(cinfo->src->bytes_in_buffer);
  CheckJpegOutputSize(cinfo, kBitsPerPixel, bytesLeft_);
}

TJpegToPpm::~TJpegToPpm() = default;

void TJpegToPpm::Write(TStream& out) {
  j_decompress_ptr cinfo = &d_->cinfo;
  JpegCall(d_->err, [cinfo] { jpeg_start_decompress(cinfo); });
  const int width = int(cinfo->output_width), height = int(cinfo->output_height);
  const std::string header = PnmHeader(kPpmKind, true, width, height);
  out.Write(header.data(), header.size());
  const std::int64_t rowsStart = out.Seek(0, SeekOrigin::Current);
  const std::size_t rowBytes = std::size_t(width) * 3;

  // Into a file every piece goes to its place, from either thread; into any other stream
  // in order, from this one.
  auto* file = dynamic_cast<TPlacedWrites*>(&out);
  auto writeAt = [file, rowsStart, rowBytes](int firstRow, const std::uint8_t* bytes, std::size_t size) {
    return file->WriteAt(rowsStart + std::int64_t(firstRow) * std::int64_t(rowBytes), bytes, size);
  };
  auto writeOrRaise = [&](int firstRow, const std::uint8_t* bytes, std::size_t size) {
    if (!file) out.Write(bytes, size);
    else if (!writeAt(firstRow, bytes, size)) throw EStreamError("Stream write error");
    return true;
  };

  TJpegFileBytes bytes;
  std::unique_ptr<TRowPieces> lowerPieces;
  std::unique_ptr<TJpegLowerRows> lower;
  const int split =
      file && reading_ != TJpegRowReading::kOneThread
          ? TJpegLowerRows::SplitRow(*cinfo, bytesLeft_, reading_ == TJpegRowReading::kTwoThreadsWherePossible)
          : 0;
  if (split > 0 && bytes.Take(in_, start_, *d_)) {
    lowerPieces = std::make_unique<TRowPieces>(rowBytes, split, height, writeAt);
    lower = std::make_unique<TJpegLowerRows>(bytes.Bytes(), *cinfo, split, *lowerPieces);
  }

  auto readRows = [&](int end) {
    TRowPieces pieces(rowBytes, int(cinfo->output_scanline), end, writeOrRaise);
    while (cinfo->output_scanline < JDIMENSION(end)) {
      const int first = int(cinfo->output_scanline);
      const int count = std::min(TJpegRowTarget::kJpegRowsPerCall, end - first);
      JSAMPROW rows[TJpegRowTarget::kJpegRowsPerCall];
      pieces.Room(first, count, rows);
      JDIMENSION got = 0;
      JpegCall(d_->err, [cinfo, &rows, count, &got] { got = jpeg_read_scanlines(cinfo, rows, JDIMENSION(count)); });
      if (got == 0) kJpegError.Raise(msgUnexpectedEOF);  // cannot happen with a blocking source
      pieces.Filled(first, int(got));
    }
  };
  readRows(lower ? split : height);
  std::int64_t consumed = 0;
  if (lower && lower->Finish(consumed)) {
    // The helper read on to the end of the image and wrote its rows.
    jpeg_abort_decompress(cinfo);
    return;
  }
  // At a warning or a failed write the helper stopped: the rest is decoded here, with the
  // reader's own warnings and messages, over what the helper wrote.
  lower.reset();
  readRows(height);
  JpegCall(d_->err, [cinfo] { jpeg_finish_decompress(cinfo); });
}

}  // namespace lumora
