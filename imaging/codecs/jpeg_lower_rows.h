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

class TJpegLowerRows {
 public:
  // The first row of the lower part for the decompressor `main` (started, full size,
  // sequential), whose file holds `fileBytes` bytes; 0 when a helper does not pay (when
  // `onlyLarge`: a picture under two megapixels, a process that may use one core only, or
  // a load average that keeps every core busy).
  static int SplitRow(const jpeg_decompress_struct& main, std::int64_t fileBytes, bool onlyLarge);

  // Starts decoding rows `first` .. end of `image` (allocated for `main`'s output) from
  // `file`, the JPEG data from its first byte, with `main`'s output settings.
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
  void Run();

  TMemoryStream stream_;
  std::unique_ptr<TJpegDecompressor> d_;
  std::vector<std::uint8_t*> rows_;  // row pointers of the lower part, top first
  int first_;
  std::atomic<int> rowsDone_{0};
  std::atomic<bool> stop_{false};
  bool ok_ = false;
  std::thread thread_;
};

}  // namespace lumora
