#include "imaging/codecs/tiff_lzw.h"

#include <algorithm>

namespace lumora {
namespace {

constexpr int kClear = 256, kEnd = 257, kFirstFree = 258;
constexpr int kMaxCode = 4093;  // the last code added before a Clear: 12 bits stay enough
constexpr size_t kHashSize = 1 << 14;

// Codes high bit first into the output.
class TBitWriter {
 public:
  explicit TBitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(int code, int width) {
    buffer_ = (buffer_ << width) | std::uint32_t(code);
    bits_ += width;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_.push_back(std::uint8_t(buffer_ >> bits_));
    }
  }
  void Flush() {
    if (bits_ > 0) out_.push_back(std::uint8_t(buffer_ << (8 - bits_)));
    bits_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

// The string table: (prefix code, next byte) -> code, by open addressing.
class TStringTable {
 public:
  TStringTable() : keys_(kHashSize), codes_(kHashSize) { Clear(); }
  void Clear() { std::fill(keys_.begin(), keys_.end(), 0u); }
  // The code of prefix + byte, or -1; `slot` is where it would go.
  int Find(int prefix, std::uint8_t byte, size_t& slot) const {
    const std::uint32_t key = (std::uint32_t(prefix) << 8 | byte) + 1;
    slot = (key * 2654435761u) >> 18 & (kHashSize - 1);
    while (keys_[slot] != 0) {
      if (keys_[slot] == key) return codes_[slot];
      slot = (slot + 1) & (kHashSize - 1);
    }
    return -1;
  }
  void Add(size_t slot, int prefix, std::uint8_t byte, int code) {
    keys_[slot] = (std::uint32_t(prefix) << 8 | byte) + 1;
    codes_[slot] = std::uint16_t(code);
  }

 private:
  std::vector<std::uint32_t> keys_;
  std::vector<std::uint16_t> codes_;
};

// Counts the entry just made. A reader widens its codes one entry later than the
// encoder's table grows, so the encoder widens when the next free code no longer fits.
// True when the table is full: a Clear code follows and the table starts again.
bool Advance(int& next, int& width) {
  ++next;
  if (next > kMaxCode) {
    next = kFirstFree;
    return true;
  }
  if (next >= (1 << width) && width < 12) ++width;
  return false;
}

}  // namespace

void TiffLzwEncode(const std::uint8_t* data, size_t size, std::vector<std::uint8_t>& out) {
  TBitWriter writer(out);
  TStringTable table;
  int width = 9;
  int next = kFirstFree;
  writer.Put(kClear, width);
  if (size == 0) {
    writer.Put(kEnd, width);
    writer.Flush();
    return;
  }
  int prefix = data[0];
  for (size_t i = 1; i < size; ++i) {
    const std::uint8_t byte = data[i];
    size_t slot = 0;
    const int code = table.Find(prefix, byte, slot);
    if (code >= 0) {
      prefix = code;
      continue;
    }
    writer.Put(prefix, width);
    table.Add(slot, prefix, byte, next);
    if (Advance(next, width)) {
      writer.Put(kClear, width);
      table.Clear();
      width = 9;
    }
    prefix = byte;
  }
  writer.Put(prefix, width);
  // The reader counts an entry for that code too before the end code.
  if (Advance(next, width)) {
    writer.Put(kClear, width);
    width = 9;
  }
  writer.Put(kEnd, width);
  writer.Flush();
}

}  // namespace lumora
