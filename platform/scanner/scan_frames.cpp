/*
 * Turns the frames of one scan session into a single picture. Acquire starts each frame, checks
 * its announced sizes with CheckParameters, then reads it with ReadFrame into a TFrame. Once all
 * frames are in, it picks a builder: lineart or grey for one Gray frame, or BuildColor for one RGB
 * frame or for three Red/Green/Blue planes. The picture is built in a local TPixelGraphic and
 * assigned to the caller's only on success. AcquireImage turns an allocation failure into NoMemory
 * and cancels the source after every outcome.
 */
#include "platform/scanner/scan_frames.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/core/size_limits.h"

namespace lumora {

std::string ScanStatusText(TScanStatus status) {
  switch (status) {
    case TScanStatus::Good: return "";
    case TScanStatus::Unsupported: return "The scanner does not support this operation.";
    case TScanStatus::Cancelled: return "The scan was cancelled.";
    case TScanStatus::DeviceBusy: return "The scanner is busy.";
    case TScanStatus::Invalid: return "The scanner rejected the settings.";
    case TScanStatus::EndOfFrame: return "The scanner has no more data.";
    case TScanStatus::Jammed: return "The document feeder is jammed.";
    case TScanStatus::NoDocuments: return "The document feeder is empty.";
    case TScanStatus::CoverOpen: return "The scanner cover is open.";
    case TScanStatus::IOError: return "Error communicating with the scanner.";
    case TScanStatus::NoMemory: return "The scanner ran out of memory.";
    case TScanStatus::AccessDenied: return "Access to the scanner was denied.";
    case TScanStatus::BadFrame: return "The scanner sent a picture that cannot be read.";
    case TScanStatus::NoLibrary: return "The scanner library (libsane) is not installed.";
  }
  // Reached only for a value outside the enumerators, since every enumerator returns above.
  return "Unknown scanner error.";
}

namespace {

// Three-pass colour needs three frames; the check runs before Start, so a fourth frame fails as
// "too many frames".
constexpr int kMaxFrames = 3;
// Each Read asks for at most 64 KiB, and any longer reported length is rejected as a bad frame.
constexpr int kReadChunk = 64 * 1024;
// 16 MiB, the most reserved up front whatever the frame announces.
constexpr std::int64_t kInitialReserve = 16 << 20;

// Rows counts only complete lines, so trailing bytes of a partial row stay in Bytes but are never
// used.
struct TFrame {
  TScanParameters Parameters;
  std::vector<std::uint8_t> Bytes;
  int Rows = 0;
};

// For example, BadFrame with "depth 12" gives "The scanner sent a picture that cannot be read.
// (depth 12)".
TAcquireResult Failure(TScanStatus status, const std::string& detail = {}) {
  std::string message = ScanStatusText(status);
  if (!detail.empty()) message += " (" + detail + ")";
  return {status, message};
}

// Red, Green and Blue planes carry one sample per pixel, as Gray does.
int ChannelsOf(TScanFrameFormat format) { return format == TScanFrameFormat::RGB ? 3 : 1; }

// The frame's announced sizes must describe a picture we may allocate.
std::optional<std::string> CheckParameters(const TScanParameters& p) {
  if (p.Depth != 1 && p.Depth != 8 && p.Depth != 16) return "depth " + std::to_string(p.Depth);
  // Lines is either -1 (unknown) or positive; 0 and anything below -1 are rejected.
  if (p.PixelsPerLine <= 0 || p.Lines < -1 || p.Lines == 0) return "no pixels";
  const TImageLimits limits = GetImageLimits();
  if (p.PixelsPerLine > limits.MaxDimension || p.Lines > limits.MaxDimension) return "too large";
  // Packed bytes one line needs, rounded up. For example, 100 RGB pixels at 16 bits give 4800
  // bits, so 600 bytes; 10 lineart pixels give 2 bytes. Up to 64 bytes of padding beyond that are
  // accepted.
  const std::int64_t needed = (std::int64_t(p.PixelsPerLine) * ChannelsOf(p.Format) * p.Depth + 7) / 8;
  if (p.BytesPerLine < needed || p.BytesPerLine > needed + 64) return "line length " + std::to_string(p.BytesPerLine);
  // Bits per pixel of the built picture, not of the frame: any non-Gray frame, including 1-bit RGB
  // and a single plane, ends up as 24-bit colour.
  const std::int64_t outBits = p.Depth == 1 && p.Format == TScanFrameFormat::Gray ? 1
                               : p.Format == TScanFrameFormat::Gray               ? 8
                                                                                  : 24;
  // An unknown height is checked as one row here; Acquire checks again with the real row count
  // after reading.
  if (!ImageSizeAllowed(p.PixelsPerLine, p.Lines > 0 ? p.Lines : 1, int(outBits))) return "too large";
  return std::nullopt;
}

// Reads one started frame to its end. Complete rows are kept; a frame of known height
// must deliver exactly its rows.
TAcquireResult ReadFrame(TScanSource& source, TFrame& frame, const TAcquireControl& control, std::int64_t& done,
                         std::int64_t total) {
  const TScanParameters& p = frame.Parameters;
  const TImageLimits limits = GetImageLimits();
  // A known height allows exactly Lines × BytesPerLine bytes. An unknown height is capped by the
  // pixel-byte limit or by the largest dimension's worth of lines, whichever is smaller.
  const std::int64_t maxBytes =
      p.Lines > 0 ? std::int64_t(p.Lines) * p.BytesPerLine
                  : std::min<std::int64_t>(limits.MaxPixelBytes, limits.MaxDimension * std::int64_t(p.BytesPerLine));
  // Announced sizes are untrusted: reserve a little, grow with the data actually sent.
  frame.Bytes.reserve(std::size_t(std::min<std::int64_t>(maxBytes, kInitialReserve)));
  std::vector<std::uint8_t> chunk(kReadChunk);
  for (;;) {
    // Stop is polled before every read, so it takes effect at the next chunk boundary.
    if (control.Stop && control.Stop->load()) return Failure(TScanStatus::Cancelled);
    int length = 0;
    const TScanStatus status = source.Read(chunk.data(), kReadChunk, length);
    if (status == TScanStatus::EndOfFrame) break;
    if (status != TScanStatus::Good) return Failure(status);
    // This check keeps the insert below inside the chunk.
    if (length < 0 || length > kReadChunk) return Failure(TScanStatus::BadFrame, "read length");
    // Checked before appending, so Bytes never grows past maxBytes.
    if (std::int64_t(frame.Bytes.size()) + length > maxBytes)
      return Failure(TScanStatus::BadFrame, "more data than announced");
    frame.Bytes.insert(frame.Bytes.end(), chunk.begin(), chunk.begin() + length);
    // `done` belongs to Acquire and carries over between planes, so progress keeps rising across a
    // three-pass scan.
    done += length;
    if (control.Progress && control.Progress(done, total)) return Failure(TScanStatus::Cancelled);
  }
  // Integer division drops a partial row: with 1500 bytes at 600 per line, Rows is 2.
  frame.Rows = int(frame.Bytes.size() / std::size_t(p.BytesPerLine));
  if (p.Lines > 0 && frame.Rows != p.Lines) return Failure(TScanStatus::BadFrame, "the frame ended early");
  if (frame.Rows == 0) return Failure(TScanStatus::BadFrame, "empty frame");
  return {};
}

// Sample I of a row as 0..255; 1-bit samples are 0 or 255.
inline std::uint8_t Sample(const std::uint8_t* row, std::int64_t index, int depth) {
  if (depth == 8) return row[index];
  if (depth == 16) {
    std::uint16_t value;
    std::copy_n(row + 2 * index, 2, reinterpret_cast<std::uint8_t*>(&value));  // host byte order
    // The high byte is kept: 0xABCD becomes 0xAB.
    return std::uint8_t(value >> 8);
  }
  // The most significant bit comes first: index 10 reads byte 1, bit 5.
  return (row[index >> 3] >> (7 - (index & 7))) & 1 ? 255 : 0;
}

void BuildLineart(const TFrame& frame, TPixelGraphic& image) {
  const int width = frame.Parameters.PixelsPerLine;
  image.Allocate(width, frame.Rows, 0);
  image.SetPaletteCount(2);
  image.SetPaletteColor(0, RGBColor(0, 0, 0));
  image.SetPaletteColor(1, RGBColor(255, 255, 255));
  // Only the pixel bytes are copied; the scanner's line padding is skipped.
  const int bytes = (width + 7) / 8;
  for (int y = 0; y < frame.Rows; ++y) {
    const std::uint8_t* in = frame.Bytes.data() + std::size_t(y) * frame.Parameters.BytesPerLine;
    std::uint8_t* out = image.ScanLine(y);
    // The scanner's 1 is black; the picture's index 1 is white.
    for (int i = 0; i < bytes; ++i) out[i] = std::uint8_t(~in[i]);
  }
  image.DeterminePaletteIdent();
}

void BuildGray(const TFrame& frame, TPixelGraphic& image) {
  const int width = frame.Parameters.PixelsPerLine;
  // Palette index i is grey level i, so Sample's value is stored directly.
  image.Allocate(width, frame.Rows, 2);
  image.SetPaletteCount(256);
  for (int i = 0; i < 256; ++i) image.SetPaletteColor(i, RGBColor(i, i, i));
  for (int y = 0; y < frame.Rows; ++y) {
    const std::uint8_t* in = frame.Bytes.data() + std::size_t(y) * frame.Parameters.BytesPerLine;
    std::uint8_t* out = image.ScanLine(y);
    for (int x = 0; x < width; ++x) out[x] = Sample(in, x, frame.Parameters.Depth);
  }
  image.DeterminePaletteIdent();
}

// planes[c] holds red, green, blue (all three the same RGB frame for one-pass colour).
void BuildColor(const std::array<const TFrame*, 3>& planes, TPixelGraphic& image) {
  // Width, depth and line length come from plane 0; for three planes, Acquire has already checked
  // that all planes share them.
  const TScanParameters& p = planes[0]->Parameters;
  const bool interleaved = p.Format == TScanFrameFormat::RGB;
  image.Allocate(p.PixelsPerLine, planes[0]->Rows, 3);
  for (int y = 0; y < planes[0]->Rows; ++y) {
    std::uint8_t* out = image.ScanLine(y);
    for (int c = 0; c < 3; ++c) {
      const std::uint8_t* in = planes[c]->Bytes.data() + std::size_t(y) * p.BytesPerLine;
      for (int x = 0; x < p.PixelsPerLine; ++x) {
        // Interleaved RGB holds samples R,G,B per pixel, so pixel 5's green is sample 16; a plane
        // holds one sample per pixel.
        const std::int64_t index = interleaved ? std::int64_t(x) * 3 + c : x;
        out[std::size_t(x) * 3 + (2 - c)] = Sample(in, index, p.Depth);  // stored blue, green, red
      }
    }
  }
}

// Lines is not compared here; the caller compares the actual Rows.
bool SameGeometry(const TScanParameters& a, const TScanParameters& b) {
  return a.PixelsPerLine == b.PixelsPerLine && a.BytesPerLine == b.BytesPerLine && a.Depth == b.Depth;
}

TAcquireResult Acquire(TScanSource& source, TPixelGraphic& image, const TAcquireControl& control) {
  std::vector<TFrame> frames;
  std::int64_t done = 0;
  for (;;) {
    if (frames.size() == kMaxFrames) return Failure(TScanStatus::BadFrame, "too many frames");
    TScanStatus status = source.Start();
    if (status != TScanStatus::Good) return Failure(status);
    TFrame& frame = frames.emplace_back();
    status = source.GetParameters(frame.Parameters);
    if (status != TScanStatus::Good) return Failure(status);
    if (auto problem = CheckParameters(frame.Parameters)) return Failure(TScanStatus::BadFrame, *problem);
    const TScanParameters& p = frame.Parameters;
    // Red, Green and Blue are planes; Gray and RGB are complete one-pass frames.
    const bool plane = p.Format != TScanFrameFormat::Gray && p.Format != TScanFrameFormat::RGB;
    // A one-pass frame is allowed only as the first frame.
    if (!plane && frames.size() > 1) return Failure(TScanStatus::BadFrame, "frame order");
    // Total for progress assumes three equal planes: 100 lines of 600 bytes give 180000. An
    // unknown height reports 0.
    const std::int64_t total = p.Lines > 0 ? std::int64_t(p.Lines) * p.BytesPerLine * (plane ? 3 : 1) : 0;
    TAcquireResult read = ReadFrame(source, frame, control, done, total);
    if (!read.Ok()) return read;
    // A one-pass frame ends the loop even if it does not claim to be the last frame.
    if (p.LastFrame || !plane) break;
  }
  // Unknown heights and 1-bit colour grow when unpacked: the picture itself must fit too.
  const TScanParameters& first = frames[0].Parameters;
  const int bits = first.Format == TScanFrameFormat::Gray ? (first.Depth == 1 ? 1 : 8) : 24;
  // This check uses the real row count, which matters for frames whose height was unknown when
  // announced.
  if (!ImageSizeAllowed(first.PixelsPerLine, frames[0].Rows, bits)) return Failure(TScanStatus::BadFrame, "too large");
  if (frames.size() == 1 && frames[0].Parameters.Format == TScanFrameFormat::Gray) {
    TPixelGraphic result;
    if (frames[0].Parameters.Depth == 1) BuildLineart(frames[0], result);
    else BuildGray(frames[0], result);
    // Assigning from a local result leaves `image` untouched on every failure path.
    image.Assign(&result);
    return {};
  }
  if (frames.size() == 1 && frames[0].Parameters.Format == TScanFrameFormat::RGB) {
    TPixelGraphic result;
    // The same interleaved frame serves as all three colours; BuildColor picks the channel by
    // index.
    BuildColor({&frames[0], &frames[0], &frames[0]}, result);
    image.Assign(&result);
    return {};
  }
  // Three planes: each colour once, all of one geometry and height.
  std::array<const TFrame*, 3> planes{};
  for (const TFrame& frame : frames) {
    // Red, Green and Blue map to 0, 1 and 2; any other format, or a colour seen twice, fails.
    const int c = int(frame.Parameters.Format) - int(TScanFrameFormat::Red);
    if (c < 0 || c > 2 || planes[c]) return Failure(TScanStatus::BadFrame, "frame order");
    if (!SameGeometry(frame.Parameters, frames[0].Parameters) || frame.Rows != frames[0].Rows)
      return Failure(TScanStatus::BadFrame, "planes differ");
    planes[c] = &frame;
  }
  // This also catches a lone plane that claimed to be the last frame.
  if (!planes[0] || !planes[1] || !planes[2]) return Failure(TScanStatus::BadFrame, "missing colour plane");
  TPixelGraphic result;
  BuildColor(planes, result);
  image.Assign(&result);
  return {};
}

}  // namespace

// A bad_alloc from frame buffers or picture allocation becomes NoMemory instead of escaping.
TAcquireResult AcquireImage(TScanSource& source, TPixelGraphic& image, const TAcquireControl& control) {
  TAcquireResult result;
  try {
    result = Acquire(source, image, control);
  } catch (const std::bad_alloc&) {
    result = Failure(TScanStatus::NoMemory);
  }
  // Runs after success as well, which ends the session as TScanSource requires.
  source.Cancel();
  return result;
}

}  // namespace lumora
