/*
 * Turns a picture into a single-image GIF89a file held in memory. A colour pass visits rows in the
 * order the interlace flag asks for and maps every pixel to an index in a first-appearance colour
 * table. The indices are then LZW-coded and wrapped in the header, global colour table, graphic
 * control extension, image descriptor and a comment extension. A thread-local code is set before
 * each stage, so a false return leaves the failing stage behind. SaveBitmapAsGIF encodes
 * completely before it writes anything.
 */
#include "imaging/codecs/gif_writer.h"

#include <cstring>
#include <memory>

#include "imaging/codecs/gif_lzw.h"
#include "imaging/core/packed_rows.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"

namespace lumora {

const char* const kGIFWriterComment = "Written by the Lumora GIF writer";

namespace {

// Per thread, so parallel conversions each read the code of their own call.
thread_local int g_gifWriteError = gifwOK;

// Format limits: one 8-bit colour table and 12-bit LZW codes; 5119 is the string table's slot
// count.
constexpr int kMaxColors = 256;
constexpr int kMaxCode = 4096;
constexpr int kHashSize = 5119;

// Colour -> table index in the order of first appearance. The open-addressed lookup
// gives the same indices as a linear search of the table.
class TColorTable {
 public:
  // Every slot set to bytes 0xFF, that is -1, marks it empty.
  TColorTable() { std::memset(slots_, 0xFF, sizeof(slots_)); }
  // The index of `rgb` (0x00RRGGBB-free 24-bit key), appending it when new; -1 for a 257th colour.
  int IndexOf(std::uint32_t rgb) {
    // The product's top 10 bits index the 1024 slots.
    std::uint32_t h = (rgb * 2654435761u) >> 22;  // 10 bits
    for (;;) {
      const std::int32_t slot = slots_[h];
      if (slot < 0) break;
      if (colors_[slot] == rgb) return slot;
      // Linear probing with wrap-around; 1024 slots for at most 256 colours always leave a free
      // slot, so the loop ends.
      h = (h + 1) & 1023;
    }
    // A 257th colour is not stored; the caller treats -1 as too many colours.
    if (count_ == kMaxColors) return -1;
    colors_[count_] = rgb;
    slots_[h] = count_;
    return count_++;
  }
  int Count() const { return count_; }
  std::uint32_t Color(int i) const { return colors_[i]; }

 private:
  std::int32_t slots_[1024];
  std::uint32_t colors_[kMaxColors] = {};
  int count_ = 0;
};

// Colour of pixel x of a row as 0x00BBGGRR.
TColor PixelColor(const TPixelGraphic& image, const std::uint8_t* row, int x) {
  switch (image.BitCountNum()) {
    // 24-bit rows hold blue, green, red bytes.
    case 3: return RGBColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    // Palette pixels read their packed index and take that entry's colour.
    default: return image.ColorTableEntry(int(PackedIndex(row, x, image.BitCount())));
  }
}

// LZW codes into bytes, least significant bit first, in sub-blocks of up to 255 bytes.
class TCodeWriter {
 public:
  explicit TCodeWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(int code, int width) {
    // New bits go above the pending ones and whole bytes leave from the bottom; e.g. 6 pending
    // bits plus a 3-bit code make 9, so one byte is written and 1 bit stays.
    acc_ |= std::uint32_t(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      Byte(std::uint8_t(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  void Finish() {
    // The last partial byte is padded with zero high bits, the open sub-block is flushed, and the
    // zero-length terminator block follows.
    if (bits_ > 0) Byte(std::uint8_t(acc_));
    acc_ = 0;
    bits_ = 0;
    FlushBlock();
    out_.push_back(0);
  }

 private:
  void Byte(std::uint8_t b) {
    block_[blockLen_++] = b;
    // A full sub-block is flushed at once, as its length byte followed by 255 data bytes.
    if (blockLen_ == 255) FlushBlock();
  }
  void FlushBlock() {
    if (blockLen_ == 0) return;
    out_.push_back(std::uint8_t(blockLen_));
    out_.insert(out_.end(), block_, block_ + blockLen_);
    blockLen_ = 0;
  }
  std::vector<std::uint8_t>& out_;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
  std::uint8_t block_[255];
  int blockLen_ = 0;
};

// The string table: key pixel x 4096 + prefix, hashed into 5119 slots.
class TStringTable {
 public:
  TStringTable() { Clear(); }
  // Keys of -1 mark every slot empty; codes are read only for a slot whose key matches.
  void Clear() { std::memset(keys_, 0xFF, sizeof(keys_)); }
  // The slot holding `key`, or the free slot where it belongs.
  int Find(std::int32_t key, int pixel, int prefix) const {
    // The start slot is below 4096 because pixel < 256 and prefix < 4096; the step is never 0, and
    // probing wraps past slot 0.
    int i = (pixel << 4) ^ prefix;
    const int step = i == 0 ? 1 : kHashSize - i;
    while (keys_[i] >= 0 && keys_[i] != key) {
      i -= step;
      if (i < 0) i += kHashSize;
    }
    return i;
  }
  bool Holds(int slot, std::int32_t key) const { return keys_[slot] == key; }
  int Code(int slot) const { return codes_[slot]; }
  void Enter(int slot, std::int32_t key, int code) {
    keys_[slot] = key;
    codes_[slot] = std::uint16_t(code);
  }

 private:
  std::int32_t keys_[kHashSize];
  std::uint16_t codes_[kHashSize] = {};
};

}  // namespace

void EncodeGIFLZW(const std::uint8_t* indices, size_t count, int minCodeSize, std::vector<std::uint8_t>& out) {
  out.push_back(std::uint8_t(minCodeSize));
  TCodeWriter writer(out);
  auto table = std::make_unique<TStringTable>();
  // e.g. minCodeSize 2 gives clear code 4, end code 5 and first free code 6, and codes start 3
  // bits wide.
  const int clear = 1 << minCodeSize;
  const int endCode = clear + 1;
  int next = clear + 2;
  int width = minCodeSize + 1;
  // Emits a code, then widens when the next free code no longer fits.
  auto emit = [&](int code) {
    writer.Put(code, width);
    // Widens once the next free code exceeds the largest code of this width, up to 12 bits; at
    // width 3, next 8 makes later codes 4 bits.
    if (next > (1 << width) - 1 && width < 12) ++width;
  };
  writer.Put(clear, width);
  // Needs count >= 1: the first index is the initial string.
  int prefix = indices[0];
  for (size_t i = 1; i < count; ++i) {
    const int k = indices[i];
    // The key of the string prefix followed by k: k sits above the 12 bits of the prefix code.
    const std::int32_t key = (std::int32_t(k) << 12) + prefix;
    const int slot = table->Find(key, k, prefix);
    // A known string grows by one index without any output.
    if (table->Holds(slot, key)) {
      prefix = table->Code(slot);
      continue;
    }
    emit(prefix);
    // Below 4096 codes the new string gets the next code. When the table is full it is emptied, a
    // clear code is sent at the current width, and codes restart at minCodeSize + 1 bits.
    if (next < kMaxCode) {
      table->Enter(slot, key, next++);
    } else {
      table->Clear();
      writer.Put(clear, width);
      next = clear + 2;
      width = minCodeSize + 1;
    }
    prefix = k;
  }
  // Flushes the pending string, then the end code.
  emit(prefix);
  emit(endCode);
  writer.Finish();
}

namespace {

int TableBits(int colors) {
  // Smallest n >= 1 with 2^n >= colors: 1 colour gives 1, 5 give 3, 256 give 8.
  int n = 1;
  while ((1 << n) < colors) ++n;
  return n;
}

}  // namespace

int GIFWriteError() { return g_gifWriteError; }

bool EncodeGIF(const TPixelGraphic& bitmap, bool interlaced, TColor transparentColor, bool transparent,
               std::vector<std::uint8_t>& out) {
  out.clear();
  // The code is set before each stage, so an early return leaves the stage that failed.
  g_gifWriteError = gifwEncoding;
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  // Sizes are 16-bit fields, and an empty picture has no first index.
  if (bitmap.GetEmpty() || w <= 0 || h <= 0 || w > 65535 || h > 65535) return false;
  // Pending drawing is flushed before the scan lines are read.
  bitmap.FlushPendingDrawing();

  g_gifWriteError = gifwColorPass;
  TColorTable colors;
  std::vector<std::uint8_t> indices(size_t(w) * size_t(h));
  size_t n = 0;
  // Rows are visited in the order the file stores them, so the indices are ready for coding when
  // interlaced too.
  for (int y : GIFRowOrder(h, interlaced)) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int index = colors.IndexOf(PixelColor(bitmap, row, x));
      if (index < 0) {
        g_gifWriteError = gifwTooManyColors;
        return false;
      }
      indices[n++] = std::uint8_t(index);
    }
  }
  int transparentIndex = -1;
  if (transparent) {
    for (int i = 0; i < colors.Count(); ++i) {
      // Table colours are distinct, so at most one index matches the 24-bit part of the
      // transparent colour.
      if (colors.Color(i) == (transparentColor & 0xFFFFFF)) transparentIndex = i;
    }
  }

  g_gifWriteError = gifwEncoding;
  const int bits = TableBits(colors.Count());
  out.reserve(indices.size() / 2 + 1024);
  auto put16 = [&](int v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
  };
  const char* signature = "GIF89a";
  out.insert(out.end(), signature, signature + 6);
  put16(w);
  put16(h);
  // Global table flag plus size; e.g. 5 colours give bits 3, byte 0x82 and a table of 8 entries.
  out.push_back(std::uint8_t(0x80 + (bits - 1)));
  out.push_back(0);  // background index
  out.push_back(0);  // aspect
  for (int i = 0; i < (1 << bits); ++i) {
    // Entries beyond the colours used are written black.
    const TColor c = i < colors.Count() ? colors.Color(i) : 0;
    out.push_back(std::uint8_t(GetRValue(c)));
    out.push_back(std::uint8_t(GetGValue(c)));
    out.push_back(std::uint8_t(GetBValue(c)));
  }
  // Graphic control extension: flag byte 1 when an index is transparent, zero delay, then the
  // transparent index.
  const std::uint8_t control[] = {0x21, 0xF9, 0x04, std::uint8_t(transparentIndex >= 0 ? 1 : 0), 0, 0,
                                  std::uint8_t(transparentIndex >= 0 ? transparentIndex : 0), 0};
  out.insert(out.end(), control, control + sizeof(control));
  // Image descriptor at 0, 0 with the full size and no local table; 0x40 marks interlaced rows.
  out.push_back(0x2C);
  put16(0);
  put16(0);
  put16(w);
  put16(h);
  out.push_back(interlaced ? 0x40 : 0);
  // The minimum code size is raised to 2 for 1-bit tables.
  EncodeGIFLZW(indices.data(), indices.size(), bits < 2 ? 2 : bits, out);
  out.push_back(0x21);
  out.push_back(0xFE);
  const size_t textLength = std::strlen(kGIFWriterComment);
  // The comment goes out in sub-blocks of at most 255 bytes, followed by a zero terminator.
  for (size_t i = 0; i < textLength; i += 255) {
    const size_t len = textLength - i < 255 ? textLength - i : 255;
    out.push_back(std::uint8_t(len));
    out.insert(out.end(), kGIFWriterComment + i, kGIFWriterComment + i + len);
  }
  out.push_back(0);
  // 0x3B ends the file.
  out.push_back(0x3B);
  g_gifWriteError = gifwOK;
  return true;
}

bool SaveBitmapAsGIF(const std::string& path, const TPixelGraphic& bitmap, bool interlaced, TColor transparentColor,
                     bool transparent) {
  std::vector<std::uint8_t> bytes;
  if (!EncodeGIF(bitmap, interlaced, transparentColor, transparent, bytes)) return false;
  // The code stays at gifwEncoding while the file is written, so a write that throws leaves it
  // there.
  g_gifWriteError = gifwEncoding;  // until the file is in place
  try {
    WriteFileSafely(path, [&](TStream& stream) { stream.Write(bytes.data(), bytes.size()); });
  } catch (const std::exception&) {
    // Any exception from the write is reported as false with gifwEncoding.
    g_gifWriteError = gifwEncoding;
    return false;
  }
  g_gifWriteError = gifwOK;
  return true;
}

}  // namespace lumora
