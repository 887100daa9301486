#pragma once
// Windows metafiles (WMF, with or without the placeable header) and enhanced metafiles
// (EMF): signature tests, headers, sizes and a bounded record walker. No drawing here:
// a renderer registered from above (metafile_renderer.h) plays the records.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "imaging/core/codec_error.h"

namespace lumora {

enum class TMetafileKind { WMF, EMF };

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableHeaderSize = 22;
constexpr int kWMFHeaderSize = 18;
constexpr int kEMFMinHeaderSize = 88;
constexpr std::uint32_t kEMFSignature = 0x464D4520;  // " EMF"
// The logical resolution taken for the screen: sizes in pixels and the synthetic header.
constexpr int kMetafileScreenDpi = 96;
// Size of a metafile without size information.
constexpr int kMetafileDefaultWidth = 100;
constexpr int kMetafileDefaultHeight = 50;

// The WMF records the reader and the player know, by function number.
enum TWMFRecord : std::uint16_t {
  kMetaEOF = 0x0000,
  kMetaSaveDC = 0x001E,
  kMetaCreatePalette = 0x00F7,
  kMetaSetBkMode = 0x0102,
  kMetaSetMapMode = 0x0103,
  kMetaSetROP2 = 0x0104,
  kMetaSetPolyFillMode = 0x0106,
  kMetaRestoreDC = 0x0127,
  kMetaInvertRegion = 0x012A,
  kMetaPaintRegion = 0x012B,
  kMetaSelectClipRegion = 0x012C,
  kMetaSelectObject = 0x012D,
  kMetaSetTextAlign = 0x012E,
  kMetaDIBCreatePatternBrush = 0x0142,
  kMetaDeleteObject = 0x01F0,
  kMetaCreatePatternBrush = 0x01F9,
  kMetaSetBkColor = 0x0201,
  kMetaSetTextColor = 0x0209,
  kMetaSetWindowOrg = 0x020B,
  kMetaSetWindowExt = 0x020C,
  kMetaSetViewportOrg = 0x020D,
  kMetaSetViewportExt = 0x020E,
  kMetaOffsetWindowOrg = 0x020F,
  kMetaOffsetViewportOrg = 0x0211,
  kMetaLineTo = 0x0213,
  kMetaMoveTo = 0x0214,
  kMetaOffsetClipRgn = 0x0220,
  kMetaFillRegion = 0x0228,
  kMetaCreatePenIndirect = 0x02FA,
  kMetaCreateFontIndirect = 0x02FB,
  kMetaCreateBrushIndirect = 0x02FC,
  kMetaPolygon = 0x0324,
  kMetaPolyline = 0x0325,
  kMetaScaleWindowExt = 0x0410,
  kMetaScaleViewportExt = 0x0412,
  kMetaExcludeClipRect = 0x0415,
  kMetaIntersectClipRect = 0x0416,
  kMetaEllipse = 0x0418,
  kMetaRectangle = 0x041B,
  kMetaPatBlt = 0x041D,
  kMetaFrameRegion = 0x0429,
  kMetaTextOut = 0x0521,
  kMetaPolyPolygon = 0x0538,
  kMetaRoundRect = 0x061C,
  kMetaCreateRegion = 0x06FF,
  kMetaArc = 0x0817,
  kMetaPie = 0x081A,
  kMetaChord = 0x0830,
  kMetaDIBBitBlt = 0x0940,
  kMetaExtTextOut = 0x0A32,
  kMetaDIBStretchBlt = 0x0B41,
  kMetaStretchDIB = 0x0F43,
};

// The EMF records the reader and the player know, by record type.
enum TEMFRecord : std::uint32_t {
  kEMRHeader = 1,
  kEMRPolyBezier = 2,
  kEMRPolygon = 3,
  kEMRPolyline = 4,
  kEMRPolyBezierTo = 5,
  kEMRPolylineTo = 6,
  kEMRPolyPolyline = 7,
  kEMRPolyPolygon = 8,
  kEMRSetWindowExtEx = 9,
  kEMRSetWindowOrgEx = 10,
  kEMRSetViewportExtEx = 11,
  kEMRSetViewportOrgEx = 12,
  kEMREOF = 14,
  kEMRSetMapMode = 17,
  kEMRSetBkMode = 18,
  kEMRSetPolyFillMode = 19,
  kEMRSetROP2 = 20,
  kEMRSetTextAlign = 22,
  kEMRSetTextColor = 24,
  kEMRSetBkColor = 25,
  kEMROffsetClipRgn = 26,
  kEMRMoveToEx = 27,
  kEMRExcludeClipRect = 29,
  kEMRIntersectClipRect = 30,
  kEMRSaveDC = 33,
  kEMRRestoreDC = 34,
  kEMRSetWorldTransform = 35,
  kEMRModifyWorldTransform = 36,
  kEMRSelectObject = 37,
  kEMRCreatePen = 38,
  kEMRCreateBrushIndirect = 39,
  kEMRDeleteObject = 40,
  kEMREllipse = 42,
  kEMRRectangle = 43,
  kEMRRoundRect = 44,
  kEMRArc = 45,
  kEMRChord = 46,
  kEMRPie = 47,
  kEMRLineTo = 54,
  kEMRBeginPath = 59,
  kEMREndPath = 60,
  kEMRCloseFigure = 61,
  kEMRFillPath = 62,
  kEMRStrokeAndFillPath = 63,
  kEMRStrokePath = 64,
  kEMRSelectClipPath = 67,
  kEMRGdiComment = 70,
  kEMRFillRgn = 71,
  kEMRFrameRgn = 72,
  kEMRInvertRgn = 73,
  kEMRPaintRgn = 74,
  kEMRExtSelectClipRgn = 75,
  kEMRBitBlt = 76,
  kEMRStretchBlt = 77,
  kEMRSetDIBitsToDevice = 80,
  kEMRStretchDIBits = 81,
  kEMRExtCreateFontIndirectW = 82,
  kEMRExtTextOutA = 83,
  kEMRExtTextOutW = 84,
  kEMRPolyBezier16 = 85,
  kEMRPolygon16 = 86,
  kEMRPolyline16 = 87,
  kEMRPolyBezierTo16 = 88,
  kEMRPolylineTo16 = 89,
  kEMRPolyPolyline16 = 90,
  kEMRPolyPolygon16 = 91,
  kEMRCreateDIBPatternBrushPt = 94,
  kEMRExtCreatePen = 95,
};

// The values of the device context's settings as the records of both formats carry them.
enum TMapMode : int {   // logical units to device pixels
  kMapText = 1,         // one unit a pixel
  kMapLoMetric = 2,     // 0.1 mm, y up
  kMapHiMetric = 3,     // 0.01 mm, y up
  kMapLoEnglish = 4,    // 0.01 inch, y up
  kMapHiEnglish = 5,    // 0.001 inch, y up
  kMapTwips = 6,        // 1/1440 inch, y up
  kMapIsotropic = 7,    // window onto viewport, the same scale on both axes
  kMapAnisotropic = 8,  // window onto viewport
};
enum TMix : int {  // how pens and brushes mix with the picture
  kMixBlack = 1,
  kMixNotCopyPen = 4,
  kMixNot = 6,
  kMixXorPen = 7,
  kMixMaskPen = 9,
  kMixNotXorPen = 10,
  kMixNop = 11,
  kMixCopyPen = 13,
  kMixMergePen = 15,
  kMixWhite = 16,
};
enum TBackgroundMode : int { kBackgroundTransparent = 1, kBackgroundOpaque = 2 };
enum TPolyFillMode : int { kFillAlternate = 1, kFillWinding = 2 };
enum TBrushStyle : int {
  kBrushSolid = 0,
  kBrushNull = 1,
  kBrushHatched = 2,
  kBrushPattern = 3,
  kBrushDibPattern = 5,
  kBrushDibPatternPt = 6,
};
enum TPenStyle : int {  // the low four bits of a pen's style
  kPenSolid = 0,
  kPenDash = 1,
  kPenDot = 2,
  kPenDashDot = 3,
  kPenDashDotDot = 4,
  kPenNull = 5,
  kPenStyleMask = 0xF,
};
enum TTextAlign : int {  // bits of the text alignment
  kAlignUpdatePosition = 1,
  kAlignRight = 2,
  kAlignCenter = 6,
  kAlignHorizontalMask = 6,
  kAlignTop = 0,
  kAlignBottom = 8,
  kAlignBaseline = 24,
  kAlignVerticalMask = 24,
};
enum TClipMode : int {  // how a region combines with the clip
  kClipAnd = 1,
  kClipOr = 2,
  kClipXor = 3,
  kClipDiff = 4,
  kClipCopy = 5,
};
enum TWorldTransformMode : std::uint32_t {
  kWorldIdentity = 1,
  kWorldLeftMultiply = 2,
  kWorldRightMultiply = 3,
  kWorldSet = 4,
};
enum TStockObject : std::uint32_t {  // an EMF object index with its top bit set names one
  kStockWhiteBrush = 0,              // to kStockBlackBrush = 4: white, light gray, gray, dark gray, black
  kStockBlackBrush = 4,
  kStockNullBrush = 5,
  kStockWhitePen = 6,
  kStockBlackPen = 7,
  kStockNullPen = 8,
  kStockFirstFont = 10,
  kStockLastFont = 17,
  kStockObjectFlag = 0x80000000u,
};

// Bounds that hostile files cannot push a reader or player past.
struct TMetafileLimits {
  static constexpr int MaxRecords = 1 << 20;
  static constexpr int MaxSaveDepth = 64;         // nested SaveDC
  static constexpr int MaxObjects = 65535;        // WMF object table slots, EMF handles
  static constexpr int MaxPoints = 1 << 20;       // points of one poly record
  static constexpr int MaxPixelSide = 16384;      // rendered picture, either side
  static constexpr int MaxRegionRects = 1 << 16;  // rectangles of one region
};

// The registry's signature tests; `header` holds the first bytes of the data.
bool IsWMFSignature(std::span<const std::uint8_t> header);
bool IsEMFSignature(std::span<const std::uint8_t> header);

struct TMetafileBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The xor of the first ten 16-bit words of a placeable header.
std::uint16_t PlaceableChecksum(const std::uint8_t* header);
// A placeable header for the box (0, 0)-(right, bottom) with its checksum.
std::vector<std::uint8_t> SyntheticPlaceableHeader(int right, int bottom, int unitsPerInch);

// One record: its type (WMF function number or EMF record type) and the parameter bytes
// after the record's own size/type fields, all inside the record.
struct TMetafileRecord {
  std::uint32_t type = 0;
  std::span<const std::uint8_t> params;
  std::size_t offset = 0;  // of the record in TMetafile::records
};

struct TMetafile {
  TMetafileKind kind = TMetafileKind::WMF;
  // WMF: the file had a placeable header of its own ("Placeable, Aldus header").
  bool placeable = false;
  // WMF: the box and units per inch of the placeable header in use (the file's, or the
  // synthetic one). EMF: the frame in 0.01 mm.
  TMetafileBox box;
  int unitsPerInch = kMetafileScreenDpi;
  // EMF: the bounds in device units and the reference device's size in pixels and mm.
  TMetafileBox bounds;
  int devicePixelsX = 0, devicePixelsY = 0, deviceMmX = 0, deviceMmY = 0;
  int objectCount = 0;                 // WMF object table slots; EMF handles
  int paletteEntries = 0;              // EMF header; WMF first CreatePalette
  std::vector<std::uint32_t> palette;  // WMF CreatePalette entries as 0x00BBGGRR
  // The size on the screen in pixels.
  int widthPx = 0, heightPx = 0;
  // WMF: from the 18-byte metafile header on; EMF: the whole file.
  std::vector<std::uint8_t> records;
};

// Parses a whole file; refuses it through `error` with "Invalid Metafile".
TMetafile ParseMetafile(std::span<const std::uint8_t> bytes, TMetafileKind kind, const TCodecError& error);

enum class TWalkEnd { EndRecord, EndOfData, Malformed, RecordCap, Stopped };
// Calls `visit` for every record in file order, the EMF header record included, until
// the end record, the end of the data, a record whose size is impossible (too small or
// past the data), the record cap, or `visit` returning false. Never reads past a record.
TWalkEnd WalkMetafileRecords(const TMetafile& metafile, const std::function<bool(const TMetafileRecord&)>& visit);

// A region as the union of rectangles; right and bottom edges are not part of it.
// Coordinates as the record gives them (logical units, or device units for an EMF clip).
struct TMetafileRegion {
  TMetafileBox bounds;
  std::vector<TMetafileBox> rects;
};

// A WMF region object, as CreateRegion carries it: a 22-byte head (object type 6, the
// scan count, the bounding rectangle) and the scans, each a band (top, bottom) with its
// count of x values, the (left, right) pairs and the count again. A head without scans
// stands for its bounding rectangle. Nothing when a scan reaches past the data, its two
// counts differ or are odd, or there are more than MaxRegionRects rectangles.
std::optional<TMetafileRegion> ParseWMFRegion(std::span<const std::uint8_t> params);

// An EMF RGNDATA block: a 32-byte header (its size 32, type 1, the rectangle count, the
// size of the rectangles, the bounds) and the rectangles of 16 bytes. `data` is what
// the record's own byte count says the block is; nothing when the header or the
// rectangles do not fit inside it, or the count passes MaxRegionRects.
std::optional<TMetafileRegion> ParseRegionData(std::span<const std::uint8_t> data);

// The region of a record that carries one (kEMRFillRgn, kEMRFrameRgn, kEMRInvertRgn,
// kEMRPaintRgn, kEMRExtSelectClipRgn), its RGNDATA taken at the record's offset for the type
// and bounded by both the record's byte count and the record; nothing for other types
// or when the block is malformed. `emptyBlock` is set when the record says its block
// has no bytes (a clip selection that way resets the clip).
std::optional<TMetafileRegion> EMFRecordRegion(const TMetafileRecord& record, bool* emptyBlock = nullptr);

// Bounded little-endian reads from a record's parameters: 0 past the end.
struct TParamReader {
  std::span<const std::uint8_t> p;
  bool Has(std::size_t offset, std::size_t count) const { return offset <= p.size() && count <= p.size() - offset; }
  std::int16_t S16(std::size_t o) const { return Has(o, 2) ? std::int16_t(p[o] | (p[o + 1] << 8)) : 0; }
  std::uint16_t U16(std::size_t o) const { return Has(o, 2) ? std::uint16_t(p[o] | (p[o + 1] << 8)) : 0; }
  std::uint32_t U32(std::size_t o) const {
    return Has(o, 4) ? std::uint32_t(p[o]) | (std::uint32_t(p[o + 1]) << 8) | (std::uint32_t(p[o + 2]) << 16) |
                           (std::uint32_t(p[o + 3]) << 24)
                     : 0;
  }
  std::int32_t S32(std::size_t o) const { return std::int32_t(U32(o)); }
};

}  // namespace lumora
