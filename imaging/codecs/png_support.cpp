#include "imaging/codecs/png_support.h"

#include <algorithm>
#include <cstring>

#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"
#include "imaging/core/warnings.h"

namespace lumora {
namespace {

TPngContext& ContextOf(png_structp png) { return *static_cast<TPngContext*>(png_get_error_ptr(png)); }

void CopyText(char* target, std::size_t size, const char* text) {
  if (text == target) return;
  std::strncpy(target, text ? text : "", size - 1);
  target[size - 1] = '\0';
}

[[noreturn]] void PngError(png_structp png, png_const_charp text) {
  TPngContext& context = ContextOf(png);
  CopyText(context.message, sizeof context.message, text);
  png_longjmp(png, 1);
}

// Asks the image's warning action; true to go on, otherwise the failure is recorded.
// Never raises: it runs inside a libpng callback.
bool RouteWarning(TPngContext& context, const char* text) noexcept {
  try {
    if (IsBenignPngWarning(text ? text : "")) return true;
    if (ResolveWarning(context.warningAction, "PNG " + PGMessage(msgWarning), text ? text : "")) return true;
    if (context.warningAction == pgwaRaise) CopyText(context.message, sizeof context.message, text);
    else CopyText(context.message, sizeof context.message, PGMessage(msgAborted).c_str());
  } catch (...) {
    context.pending = std::current_exception();
  }
  return false;
}

void PngWarning(png_structp png, png_const_charp text) {
  if (!RouteWarning(ContextOf(png), text)) png_longjmp(png, 1);
}

TPngContext& IoContextOf(png_structp png) { return *static_cast<TPngContext*>(png_get_io_ptr(png)); }

// Records message `number` as the failure text and returns it for png_error, so that no
// C++ object lives in the frame that libpng leaves by its jump.
const char* RecordFailure(TPngContext& context, int number) noexcept {
  try {
    CopyText(context.message, sizeof context.message, PGMessage(number).c_str());
  } catch (...) {
    context.message[0] = '\0';
  }
  return context.message;
}

constexpr std::size_t kIoFailed = ~std::size_t(0);

std::size_t SafeRead(TPngContext& context, png_bytep data, std::size_t length) noexcept {
  try {
    return context.stream->Read(data, length);
  } catch (...) {
    context.pending = std::current_exception();
    return kIoFailed;
  }
}

// Follows the chunks of what was read; false, with the failure recorded, for a chunk
// longer than the rest of the stream ("Invalid size of chunk iTXt").
bool FollowChunks(TPngContext& context, const png_bytep data, std::size_t length) noexcept {
  try {
    char type[5];
    if (context.chunks.Follow(data, length, *context.stream, type)) return true;
    const std::string what = std::string("chunk ") + type;
    CopyText(context.message, sizeof context.message, PGMessage(msgInvalidSizeOf, {what}).c_str());
  } catch (...) {
    context.pending = std::current_exception();
  }
  return false;
}

void PngRead(png_structp png, png_bytep data, std::size_t length) {
  TPngContext& context = IoContextOf(png);
  if (SafeRead(context, data, length) != length) png_error(png, RecordFailure(context, msgReadError));
  if (!FollowChunks(context, data, length)) png_error(png, context.message);
}

bool SafeWrite(TPngContext& context, png_bytep data, std::size_t length) noexcept {
  try {
    context.stream->Write(data, length);
    return true;
  } catch (...) {
    context.pending = std::current_exception();
    return false;
  }
}

void PngWrite(png_structp png, png_bytep data, std::size_t length) {
  if (!SafeWrite(IoContextOf(png), data, length)) png_error(png, RecordFailure(IoContextOf(png), msgWriteError));
}

void PngFlush(png_structp) {}

}  // namespace

bool TPngChunkWatch::Follow(const std::uint8_t* data, std::size_t count, TStream& stream, char (&type)[5]) {
  std::size_t i = 0;
  while (i < count) {
    if (untilHeader > 0) {
      const auto skip = static_cast<std::size_t>(std::min<std::int64_t>(untilHeader, std::int64_t(count - i)));
      untilHeader -= static_cast<std::int64_t>(skip);
      i += skip;
      continue;
    }
    header[headerBytes++] = data[i++];
    if (headerBytes < 8) continue;
    headerBytes = 0;
    const std::int64_t length = GetBE32(header);
    untilHeader = length + 4;  // data and CRC
    // libpng reads pixel data (IDAT) piece by piece and never allocates its declared
    // length; a cut IDAT still lets the header be described, and reading it ends in
    // the read error.
    const bool pixelData = std::memcmp(header + 4, "IDAT", 4) == 0;
    if (!pixelData && untilHeader > stream.Remaining() + std::int64_t(count - i)) {
      for (int k = 0; k < 4; ++k) type[k] = header[4 + k] >= 0x20 && header[4 + k] < 0x7f ? char(header[4 + k]) : '?';
      type[4] = '\0';
      return false;
    }
  }
  return true;
}

void TPngContext::Raise() const {
  if (pending) std::rethrow_exception(pending);
  kPngError.RaiseText(message);
}

TPngReadStructs::TPngReadStructs(TStream& stream, TPGWarningAction action) {
  context.stream = &stream;
  context.warningAction = action;
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
  if (!png) kPngError.Raise(msgFailed, {"png_create_read_struct"});
  info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    kPngError.Raise(msgFailed, {"png_create_info_struct"});
  }
  png_set_read_fn(png, &context, PngRead);
}

TPngReadStructs::~TPngReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }

void TPngReadStructs::ReadInfo() {
  const std::int64_t maxSide = std::min<std::int64_t>(GetImageLimits().MaxDimension, PNG_UINT_31_MAX);
  const auto limit = static_cast<png_uint_32>(std::max<std::int64_t>(maxSide, 1));
  png_structp p = png;
  png_infop i = info;
  Call([p, i, limit] {
    png_set_user_limits(p, limit, limit);
    // The sRGB chunk says what the pixels already are; skipping it also skips libpng's
    // checks of it against the gamma chunk and their warnings. iCCP profiles are kept.
    static const png_byte kIgnored[] = "sRGB";
    png_set_keep_unknown_chunks(p, PNG_HANDLE_CHUNK_NEVER, kIgnored, 1);
    png_read_info(p, i);
  });
}

TPngWriteStructs::TPngWriteStructs(TStream& stream, TPGWarningAction action) {
  context.stream = &stream;
  context.warningAction = action;
  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
  if (!png) kPngError.Raise(msgFailed, {"png_create_write_struct"});
  info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    kPngError.Raise(msgFailed, {"png_create_info_struct"});
  }
  png_set_write_fn(png, &context, PngWrite, PngFlush);
}

TPngWriteStructs::~TPngWriteStructs() { png_destroy_write_struct(&png, &info); }

bool IsBenignPngWarning(std::string_view text) {
  return text.starts_with("iCCP") || text.starts_with("sRGB") || text.find("profile") != std::string_view::npos;
}

}  // namespace lumora
