#pragma once
// A JPEG file straight into a binary PPM file, a piece of rows at a time, never the whole
// picture in memory. On a large sequential file a second thread decodes the lower part
// (jpeg_lower_rows.h) and writes its rows at their place in the file. The bytes are those
// of a load into a pixel image and a save as binary PPM wherever nothing more happens on
// the way than decoding: a colour file (not grey, not CMYK) without a colour profile to
// convert from. What else could stand in the way (an orientation to apply) is the
// caller's to rule out.
#include <cstdint>
#include <memory>

#include "imaging/codecs/jpeg_codec.h"
#include "imaging/core/pg_types.h"

namespace lumora {

class TStream;
struct TJpegDecompressor;

class TJpegToPpm {
 public:
  // Reads the JPEG header at `in`'s position with a load's warning action, and refuses a
  // size the limits do not allow, as the reader does (raising its messages).
  TJpegToPpm(TStream& in, TPGWarningAction action, TJpegRowReading reading = TJpegRowReading::kTwoThreadsWherePossible);
  ~TJpegToPpm();
  TJpegToPpm(const TJpegToPpm&) = delete;
  TJpegToPpm& operator=(const TJpegToPpm&) = delete;

  // Whether the file is one whose PPM this gives; for any other, Write may not be called.
  bool Streamable() const { return streamable_; }
  // Writes the PPM file into `out` from its position. A file stream (TPlacedWrites)
  // lets the second thread write; any other stream gets the rows in order from this thread. Raises the
  // reader's failures and EStreamError for a failed write.
  void Write(TStream& out);

 private:
  TStream& in_;
  std::int64_t start_;
  TJpegRowReading reading_;
  std::unique_ptr<TJpegDecompressor> d_;
  std::int64_t bytesLeft_ = 0;
  bool streamable_ = false;
};

}  // namespace lumora
