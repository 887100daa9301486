#pragma once
// The device context that WMF and EMF records draw through: the state (mapping, current
// objects, colours, text settings, clip) with a bounded SaveDC stack, the object table
// of the metafile's declared size, and the drawing of paths, regions, text and DIBs with
// QPainter onto the picture. The records themselves are read in wmf_records.cpp and
// emf_records.cpp.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "imaging/codecs/metafile_format.h"

namespace lumora::metafile {

// A COLORREF (0x00BBGGRR).
QColor ColorRef(std::uint32_t c);

struct TPenObj {
  int style = 0;  // PS_SOLID 0, DASH 1, DOT 2, DASHDOT 3, DASHDOTDOT 4, NULL 5, INSIDEFRAME 6
  double width = 0;
  QColor color = Qt::black;
};
struct TBrushObj {
  int style = 0;  // BS_SOLID 0, NULL 1, HATCHED 2, PATTERN 3, DIBPATTERN 5/6
  QColor color = Qt::white;
  int hatch = 0;
  QImage pattern;
};
struct TFontObj {
  int height = 12, weight = 400, escapement = 0;
  bool italic = false, underline = false, strikeOut = false;
  QString face;
  int width = 0;  // average character width; 0: the face's own
};
struct TPaletteObj {};
struct TRegionObj {
  std::vector<TMetafileBox> rects;  // logical units
};
using TObject = std::variant<std::monostate, TPenObj, TBrushObj, TFontObj, TPaletteObj, TRegionObj>;

// The two layouts of a LOGFONT: 16-bit fields and an 8-bit face name in WMF, 32-bit
// fields and a UTF-16 face name in EMF. Either way five size fields (height, width,
// escapement, orientation, weight), eight one-byte fields (italic, underline, strike-out,
// character set, precisions, quality, pitch) and a face of at most 32 characters.
enum class TLogFontLayout { Wmf16, Emf32 };
// The font object of the LOGFONT at `offset`; fields past the record read as 0.
TFontObj ReadLogFont(const TParamReader& in, std::size_t offset, TLogFontLayout layout);

struct TDCState {
  int mapMode = kMapText;
  QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
  QTransform world;
  TPenObj pen;
  TBrushObj brush;
  TFontObj font;
  QColor textColor = Qt::black, bkColor = Qt::white;
  int bkMode = kBackgroundOpaque;
  int textAlign = 0;
  int polyFill = kFillAlternate;
  int rop2 = kMixCopyPen;
  QPointF position;
  std::optional<QRegion> clip;  // image pixels
};

class TMetafileDC {
 public:
  // `device` maps the picture's own pixels to the image. A WMF's own pixels are those of
  // `screen`, its size on the screen (the image's size when empty): the window stretched
  // over it, or over the viewport the records set.
  TMetafileDC(const TMetafile& mf, QPainter& painter, QSize size, const QTransform& device = {}, QSize screen = {});

  // The state the records set; saved and restored as a whole.
  TDCState state;
  // What the records drew, in image pixels (clipping aside).
  QRectF drawn;

  const TMetafile& Metafile() const { return mf_; }
  QPainter& Painter() { return p_; }
  // Reference-device pixels (EMF) or the picture's own pixels (WMF) to image pixels.
  const QTransform& Device() const { return device_; }

  // ---- Mapping ----
  // Logical units to image pixels.
  QTransform Transform() const;

  // ---- Drawing ----
  QPen Pen(const QTransform& t) const;
  QBrush Brush() const { return BrushOf(state.brush); }
  QBrush BrushOf(const TBrushObj& b) const;
  // The mix mode of pens and brushes: the painter's composition for the raster
  // operations, a fixed or inverted colour for the others. kMixNop draws nothing.
  bool Mixes() const { return state.rop2 != kMixNop; }
  void SetMix();
  QBrush Mixed(const QBrush& brush) const;
  QPen Mixed(QPen pen) const;
  // Draws `path` (logical units) with the current pen and brush (fill: with the brush).
  void DrawPath(const QPainterPath& path, bool fill, bool stroke = true);
  void Touch(const QRectF& r) { drawn = drawn.isNull() ? r : drawn.united(r); }
  void ApplyClip();
  // kind 0 arc, 1 chord, 2 pie; counter-clockwise from start to end as in GDI.
  QPainterPath ArcPath(QRectF box, QPointF start, QPointF end, int kind) const;

  // ---- Regions and clipping ----
  // Clips are regions of whole image pixels, as the platform's are: their cost is bounded
  // by the picture's size whatever the records ask for.
  QRegion PathRegion(const QPainterPath& path) const;
  // The union of the region's rectangles (right and bottom edges outside) through `t`.
  QRegion RegionOf(const std::vector<TMetafileBox>& rects, const QTransform& t) const;
  void IntersectClip(const QRectF& logical, bool exclude);
  // Combines `region` (image pixels) with the clip as `mode` (a TClipMode) says.
  void CombineClip(const QRegion& region, int mode);
  void OffsetClip(QPointF logical);
  // Fills a region (image pixels) with `brush`, or inverts what lies under it.
  void FillRegion(const QRegion& region, const QBrush& brush, bool invert = false);
  // The border of a region: the pixels within `stroke` (logical width and height, at
  // least a pixel) of its edge, filled with `brush`.
  void FrameRegion(const std::vector<TMetafileBox>& rects, QSizeF stroke, const QBrush& brush);

  // ---- Text ----
  void Text(QPointF at, const QString& text, const std::vector<double>& dx, std::optional<QRectF> opaqueRect,
            bool clipToRect);

  // ---- Bitmaps ----
  // A packed DIB (header, colours, bits) as a picture; null when it cannot be read.
  // `coreHeaderByItsSize`: a 12-byte header is taken as the OS/2 core header.
  static QImage PackedDIBImage(std::span<const std::uint8_t> dib, bool coreHeaderByItsSize);
  // `image` drawn into the logical rectangle `dest` from its `src` rectangle (the whole
  // picture when empty; rows counted from the bottom when `srcIsBottomUp`), mixed by the
  // raster operation `rop`.
  void DrawDIBImage(const QImage& image, QRectF dest, QRectF src, std::uint32_t rop, bool srcIsBottomUp);
  // A raster operation without a source bitmap over the logical rectangle `dest`.
  void RopFill(QRectF dest, std::uint32_t rop);

  // ---- Objects ----
  void AddObject(TObject obj);
  void SetObject(std::uint32_t index, TObject obj);
  void Select(std::uint32_t index);
  void Delete(std::uint32_t index);
  const std::vector<TMetafileBox>* RegionAt(std::uint32_t index) const;
  // The brush of object `index` (EMF: or a stock brush); the null brush when there is none.
  TBrushObj BrushObjectAt(std::uint32_t index) const;
  void SaveDC();
  // n < 0: that many levels back; n > 0: the n-th saved state.
  void RestoreDC(int n);

 private:
  void SetUpEMFDevice();
  void DrawPathMixed(const QPainterPath& path, bool fill, bool stroke);
  QRegion Whole() const { return QRegion(0, 0, size_.width(), size_.height()); }
  QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule = Qt::OddEvenFill) const;
  QFont Font(double scaleX, double scaleY) const;
  void SelectStock(std::uint32_t n);

  const TMetafile& mf_;
  QPainter& p_;
  QSize size_;
  QSize screen_;
  QTransform device_;
  QPointF pxPerMm_{96 / 25.4, 96 / 25.4};
  std::vector<TDCState> saved_;
  std::vector<TObject> objects_;
};

}  // namespace lumora::metafile
