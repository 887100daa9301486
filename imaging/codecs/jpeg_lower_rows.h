#pragma once
// The lower part of a large sequential JPEG decoded on a second thread while the reader
// decodes the upper part. One baseline JPEG is a single Huffman stream, so the second
// decompressor has to run through the coded data of the upper part too; libjpeg-turbo's
// jpeg_skip_scanlines does that without the inverse DCT, upsampling or colour
// conversion (about half to two thirds of the cost of those rows), and from the next
// iMCU row on its rows are the ones a decode from the top gives.
//
// The second decompressor is only a helper: it raises nothing and routes no warning. At
// its first warning or error it stops and the reader decodes the lower part itself, with
// its own warnings and messages, as if there had been no helper.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "imaging/codecs/jpeg_support.h"
#include "imaging/core/stream.h"

namespace lumora {

class TPixelGraphic;

// Where decoded rows go, a few at a time and top first: `Room` gives the memory for rows
// first .. first + count - 1 (count at most kJpegRowsPerCall), `Filled` says those that
// were decoded into it; false from `Filled` means they could not be kept.
class TJpegRowTarget {
 public:
  static constexpr int kJpegRowsPerCall = 4;
  virtual ~TJpegRowTarget() = default;
  virtual void Room(int first, int count, JSAMPROW* rows) = 0;
  virtual bool Filled(int first, int count) = 0;
};

// The rest of a JPEG file in memory, for a reader and its helper: the reader's
// decompressor goes on from the bytes where its stream stood.
class TJpegFileBytes {
 public:
  // Reads the stream from `start` (the JPEG's first byte) to its end and points `d`'s
  // source at the bytes it had not yet taken. False when the stream could not be read,
  // or when the header ended the file early (its made-up end marker is not in the
  // file): the reader then reads on from the stream, which stands where it stood.
  bool Take(TStream& stream, std::int64_t start, TJpegDecompressor& d);
  std::span<const std::uint8_t> Bytes() const { return {file_.get(), size_}; }
  // How far into the bytes the reader's decompressor has read.
  std::int64_t Consumed() { return drained_ ? drained_->Seek(0, SeekOrigin::Current) : 0; }

 private:
  std::unique_ptr<std::uint8_t[]> file_;
  std::size_t size_ = 0;
  std::unique_ptr<TMemoryStream> drained_;
};

class TJpegLowerRows {
 public:
  // The first row of the lower part for the decompressor `main` (started, full size,
  // sequential), whose file holds `fileBytes` bytes; 0 when a helper does not pay (when
  // `onlyLarge`: a picture under two megapixels, a process that may use one core only, or
  // a load average that keeps every core busy).
  static int SplitRow(const jpeg_decompress_struct& main, std::int64_t fileBytes, bool onlyLarge);

  // Starts decoding rows `first` .. end of `main`'s output into `target` from `file`, the
  // JPEG data from its first byte, with `main`'s output settings. The target outlives
  // the helper. At the target's first refusal the helper stops, as at a warning.
  TJpegLowerRows(std::span<const std::uint8_t> file, const jpeg_decompress_struct& main, int first,
                 TJpegRowTarget& target);
  // The same into the rows of `image`, allocated for `main`'s output.
  TJpegLowerRows(std::span<const std::uint8_t> file, const jpeg_decompress_struct& main, int first,
                 TPixelGraphic& image);
  // Stops the thread (at its next rows) and waits for it.
  ~TJpegLowerRows();
  TJpegLowerRows(const TJpegLowerRows&) = delete;
  TJpegLowerRows& operator=(const TJpegLowerRows&) = delete;

  // Rows of the lower part decoded so far, for progress.
  int RowsDone() const { return rowsDone_.load(std::memory_order_relaxed); }
  // Waits for the thread. True when the whole lower part was decoded without a warning
  // or an error; `consumed` is then the bytes of `file` up to the end of the image.
  bool Finish(std::int64_t& consumed);

 private:
  void Start(std::span<const std::uint8_t> file, const jpeg_decompress_struct& main);
  void Run();

  TMemoryStream stream_;
  std::unique_ptr<TJpegDecompressor> d_;
  std::unique_ptr<TJpegRowTarget> ownTarget_;
  TJpegRowTarget& target_;
  int first_;
  JDIMENSION width_, height_;
  int components_;
  std::atomic<int> rowsDone_{0};
  std::atomic<bool> stop_{false};
  bool ok_ = false;
  std::thread thread_;
};

}  // namespace lumora
