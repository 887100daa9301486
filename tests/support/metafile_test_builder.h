#pragma once
// Builds WMF and EMF files in code: records with their size fields, the placeable and
// standard headers, the EMF header record, and the region blocks of both formats.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/codecs/metafile_format.h"
#include "imaging/core/stream.h"

namespace lumora::test::metafile {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, int v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); }
inline void Put32(Bytes& b, std::uint32_t v) { Put16(b, int(v & 0xFFFF)), Put16(b, int(v >> 16)); }

// A WMF record: size in words, function, 16-bit parameters.
inline Bytes WmfRecord(int function, const std::vector<int>& params) {
  Bytes r;
  Put32(r, std::uint32_t(3 + params.size()));
  Put16(r, function);
  for (int p : params) Put16(r, p);
  return r;
}

inline Bytes CreatePalette(int entries) {
  std::vector<int> params{0x300, entries};
  for (int i = 0; i < entries; ++i) params.push_back(i & 0xFF), params.push_back(0);
  return WmfRecord(0x00F7, params);
}

struct TPlaceable {
  int left = 0, top = 0, right = 1440, bottom = 720, inch = 1440;
  bool badChecksum = false;
};

// The 18-byte header, the records and the end record, after an optional placeable header.
inline Bytes Wmf(const TPlaceable* placeable, const std::vector<Bytes>& records = {}, int objects = 1) {
  Bytes body;
  for (const Bytes& r : records) body.insert(body.end(), r.begin(), r.end());
  const Bytes end = WmfRecord(0, {});
  body.insert(body.end(), end.begin(), end.end());
  Bytes b;
  if (placeable) {
    Put32(b, kPlaceableKey);
    Put16(b, 0);
    for (int v : {placeable->left, placeable->top, placeable->right, placeable->bottom, placeable->inch}) Put16(b, v);
    Put32(b, 0);
    Put16(b, PlaceableChecksum(b.data()) ^ (placeable->badChecksum ? 1 : 0));
  }
  Put16(b, 1);
  Put16(b, 9);
  Put16(b, 0x300);
  Put32(b, std::uint32_t(9 + body.size() / 2));
  Put16(b, objects);
  Put32(b, 3);
  Put16(b, 0);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// An EMF: a header record of `headerSize` bytes (frame in 0.01 mm) and the EOF record.
inline Bytes Emf(std::uint32_t headerSize, bool signature = true, int frameRight = 2540, int frameBottom = 1270,
          int palette = 0) {
  Bytes b;
  Put32(b, 1);
  Put32(b, headerSize);
  for (int v : {0, 0, 95, 47, 0, 0, frameRight, frameBottom}) Put32(b, std::uint32_t(v));
  Put32(b, signature ? kEMFSignature : 0);
  Put32(b, 0x10000);
  Put32(b, 0);  // bytes, patched below
  Put32(b, 2);
  Put16(b, 1);
  Put16(b, 0);
  Put32(b, 0), Put32(b, 0);
  Put32(b, std::uint32_t(palette));
  for (int v : {1024, 768, 320, 240}) Put32(b, std::uint32_t(v));
  b.resize(std::max<std::size_t>(b.size(), headerSize), 0);
  for (std::uint32_t v : {14u, 20u, 0u, 0u, 20u}) Put32(b, v);
  PutLE32(b.data() + 48, std::uint32_t(b.size()));
  return b;
}

// An EMF record: type, size, 32-bit parameters, then raw bytes.
inline Bytes EmfRecord(std::uint32_t type, const std::vector<std::int32_t>& params, const Bytes& raw = {}) {
  Bytes r;
  Put32(r, type);
  Put32(r, std::uint32_t(8 + 4 * params.size() + raw.size()));
  for (std::int32_t p : params) Put32(r, std::uint32_t(p));
  r.insert(r.end(), raw.begin(), raw.end());
  while (r.size() % 4) r.push_back(0);
  PutLE32(r.data() + 4, std::uint32_t(r.size()));
  return r;
}

// An EMF of an 88-byte header (frame 25.4 x 12.7 mm; reference device 1024 x 768
// pixels over 320 x 240 mm), the records and the end record.
inline Bytes EmfWith(const std::vector<Bytes>& records, int handles = 4) {
  Bytes b = Emf(88);
  b.resize(88);  // the end record goes after the records
  PutLE16(b.data() + 56, std::uint32_t(handles));
  for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
  for (std::uint32_t v : {14u, 20u, 0u, 0u, 20u}) Put32(b, v);
  PutLE32(b.data() + 48, std::uint32_t(b.size()));
  return b;
}

// A WMF region object of rectangles (left, top, right, bottom), one scan per rectangle.
inline Bytes WmfRegion(const std::vector<TMetafileBox>& rects, int objectType = 6) {
  Bytes b;
  Put16(b, 0);
  Put16(b, objectType);
  Put32(b, 0);
  Put16(b, 0);  // size, unused by readers
  Put16(b, int(rects.size()));
  Put16(b, 2);
  TMetafileBox bounds = rects.empty() ? TMetafileBox{} : rects[0];
  for (const TMetafileBox& r : rects) {
    bounds.left = std::min(bounds.left, r.left), bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right), bounds.bottom = std::max(bounds.bottom, r.bottom);
  }
  for (int v : {bounds.left, bounds.top, bounds.right, bounds.bottom}) Put16(b, v);
  for (const TMetafileBox& r : rects) {
    for (int v : {2, r.top, r.bottom, r.left, r.right, 2}) Put16(b, v);
  }
  return b;
}

// CreateRegion's record: the region object as its parameters.
inline Bytes CreateRegionRecord(const Bytes& region) {
  Bytes r;
  Put32(r, std::uint32_t(3 + region.size() / 2));
  Put16(r, 0x06FF);
  r.insert(r.end(), region.begin(), region.end());
  return r;
}

// An RGNDATA block of rectangles (left, top, right, bottom).
inline Bytes RegionData(const std::vector<TMetafileBox>& rects) {
  Bytes b;
  Put32(b, 32);
  Put32(b, 1);
  Put32(b, std::uint32_t(rects.size()));
  Put32(b, std::uint32_t(16 * rects.size()));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (const TMetafileBox& r : rects)
    for (int v : {r.left, r.top, r.right, r.bottom}) Put32(b, std::uint32_t(v));
  return b;
}

}  // namespace lumora::test::metafile
