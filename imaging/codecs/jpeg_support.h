#pragma once
// Glue between libjpeg and the library: an error manager whose fatal errors jump back to
// a guarded frame (the caller then raises "JPG: ..."), warnings routed through the
// image's warning action, and source/destination managers over TStream.
//
// libjpeg calls our callbacks from C frames. Nothing may unwind through them, so every
// libjpeg call runs inside JpegGuarded(), whose setjmp frame holds no C++ objects, and
// the callbacks only longjmp after every C++ object of theirs is gone.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include <jpeglib.h>

#include "imaging/core/codec_error.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pg_types.h"

namespace lumora {

class TStream;

// Progressive files with more scans than this are refused: each scan costs a pass over
// the whole coefficient buffer, and real encoders write a dozen or so.
constexpr int kJpegMaxScans = 1000;

struct TJpegErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer is ours
  std::jmp_buf jump;
  TPGWarningAction warningAction = pgwaRaise;
  char message[JMSG_LENGTH_MAX + 64] = {};
  std::exception_ptr pending;  // a C++ failure of a callback, raised again after the jump

  // Installs the error manager into `cinfo` (before jpeg_create_*).
  jpeg_error_mgr* Install(TPGWarningAction action);
  // Records `text` as the failure and jumps back to the guarded frame.
  [[noreturn]] void Fail(const char* text);
  // Raises the recorded failure: the pending C++ exception or "JPG: " + message.
  [[noreturn]] void Raise() const;
};

// Runs `body` (libjpeg calls only, no C++ objects with destructors); false when libjpeg
// failed and jumped back.
template <class F>
[[gnu::noinline]] bool JpegGuarded(TJpegErrorManager& err, F&& body) {
  if (setjmp(err.jump)) return false;
  body();
  return true;
}

// Runs `body` guarded and raises the recorded failure when it did not complete.
template <class F>
void JpegCall(TJpegErrorManager& err, F&& body) {
  if (!JpegGuarded(err, static_cast<F&&>(body))) err.Raise();
}

constexpr std::size_t kJpegBufferSize = 64 * 1024;

// Reads from the stream at its position; at the end it inserts an EOI marker with
// libjpeg's "premature end" warning, as libjpeg's own file source does.
struct TJpegStreamSource {
  jpeg_source_mgr pub;
  TStream* stream = nullptr;
  TJpegErrorManager* err = nullptr;
  bool startOfFile = true;
  bool fakeEnd = false;
  jpeg_progress_mgr scanLimit;  // refuses files with more than kJpegMaxScans scans
  JOCTET buffer[kJpegBufferSize];

  void Attach(j_decompress_ptr cinfo, TStream& source, TJpegErrorManager& errors);
  // Goes on reading `rest` where it lies, without copying, instead of the stream:
  // `drained` is a stream standing at the end of those bytes (so that the end of the
  // decoding leaves it just after the bytes consumed).
  void UseBytes(const std::uint8_t* rest, std::size_t size, TStream& drained) {
    stream = &drained;
    pub.next_input_byte = rest;
    pub.bytes_in_buffer = size;
    startOfFile = false;
  }
};

// Writes to the stream at its position through a buffer.
struct TJpegStreamDestination {
  jpeg_destination_mgr pub;
  TStream* stream = nullptr;
  TJpegErrorManager* err = nullptr;
  JOCTET buffer[kJpegBufferSize];

  void Attach(j_compress_ptr cinfo, TStream& target, TJpegErrorManager& errors);
};

// A decompressor with its error manager and source; destroyed in every case.
struct TJpegDecompressor {
  jpeg_decompress_struct cinfo{};
  TJpegErrorManager err;
  TJpegStreamSource source;
  bool created = false;

  // Raises the codec's failure when libjpeg cannot make one.
  TJpegDecompressor(TStream& stream, TPGWarningAction action);
  ~TJpegDecompressor();
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;

  void ReadHeader() {
    JpegCall(err, [this] { jpeg_read_header(&cinfo, TRUE); });
  }
};

// Refusals and failures of the reader and the writer: "JPG: " + the text.
inline constexpr TCodecError kJpegError = TCodecError::Of<EPGJPGFileFormatReaderWriter>("JPG: ");

// Output at 1/scaleDenominator of the full size with `method`, without colour
// quantizing (before jpeg_calc_output_dimensions or jpeg_start_decompress).
void SetPlainJpegOutput(j_decompress_ptr cinfo, unsigned scaleDenominator, J_DCT_METHOD method);

// Refuses, before anything is allocated for it, an output (started or calculated) that
// the limits do not allow for `bitCount` bits per pixel, or more pixels than
// `bytesLeft` bytes of the file can describe (for progressive files, the coefficients of
// the whole picture as well): the codec's size message or "Unexpected end of file".
void CheckJpegOutputSize(j_decompress_ptr cinfo, int bitCount, std::int64_t bytesLeft);

// JDCT method of a setting value (0 accurate integer, 1 fast integer, 2 floating point).
J_DCT_METHOD JpegDCTMethod(int setting);

}  // namespace lumora
