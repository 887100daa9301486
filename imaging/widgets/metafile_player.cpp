// Plays WMF and EMF records with QPainter. The device context is modelled as a state
// (mapping, current objects, colours, text settings, clip) with a bounded SaveDC stack
// and an object table of the metafile's declared size. Unknown records are skipped and
// counted; malformed parameters read as 0 and never reach past their record.
#include "imaging/widgets/metafile_player.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "imaging/codecs/metafile_format.h"
#include "imaging/codecs/metafile_renderer.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"
#include "imaging/widgets/pg_canvas.h"
#include "imaging/widgets/pg_draw.h"

namespace lumora {
namespace {

// Unpacks a colour value whose low byte is red, the next green and the next blue; the top byte is
// ignored. 0x0000FF gives pure red.
QColor ColorRef(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A pen as the records describe it. Its width is in logical units and is scaled to pixels in Pen.
struct TPenObj {
  int style = 0;  // PS_SOLID 0, DASH 1, DOT 2, DASHDOT 3, DASHDOTDOT 4, NULL 5, INSIDEFRAME 6
  double width = 0;
  QColor color = Qt::black;
};
// When the style is hatched, hatch picks one of six patterns. pattern holds the decoded bitmap for
// pattern brushes.
struct TBrushObj {
  int style = 0;  // BS_SOLID 0, NULL 1, HATCHED 2, PATTERN 3, DIBPATTERN 5/6
  QColor color = Qt::white;
  int hatch = 0;
  QImage pattern;
};
// The sign of height is handled in Font. escapement is in tenths of a degree, as Text divides it
// by 10.
struct TFontObj {
  int height = 12, weight = 400, escapement = 0;
  bool italic = false, underline = false, strikeOut = false;
  QString face;
  int width = 0;  // average character width; 0: the face's own
};
// Palettes take an object slot but carry no data.
struct TPaletteObj {};
// Region rectangles are kept unmapped and are transformed with the mapping in force when a record
// uses them.
struct TRegionObj {
  std::vector<TMetafileBox> rects;  // logical units
};
using TObject = std::variant<std::monostate, TPenObj, TBrushObj, TFontObj, TPaletteObj, TRegionObj>;

// The copyable drawing state. SaveDC pushes a whole copy and RestoreDC puts one back, so the
// mapping, selected objects, colours and clip return together.
struct TDCState {
  int mapMode = 1;  // MM_TEXT
  // Window and viewport origins and extents feed Transform. Extents default to 1, so ratios start
  // at 1.
  QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
  // The EMF world transform, applied before the page mapping.
  QTransform world;
  TPenObj pen;
  TBrushObj brush;
  TFontObj font;
  QColor textColor = Qt::black, bkColor = Qt::white;
  int bkMode = 2;  // OPAQUE
  int textAlign = 0;
  int polyFill = 1;  // ALTERNATE
  int rop2 = 13;     // R2_COPYPEN: how pens and brushes mix with the picture
  // Current position in logical units, used by line and "...To" records and by text that updates
  // the position.
  QPointF position;
  // No value means no clip. An empty region clips everything away.
  std::optional<QRegion> clip;  // image pixels
};

// Replays one metafile onto one painter. The constructor fixes the device mapping, and Play walks
// the records once. Record handlers change dc_, the object table or the path bracket, and draw
// through DrawPath, FillRegion, Text and the DIB and raster helpers, each of which grows drawn.
class TPlayer {
 public:
  // `device` maps the picture's own pixels (WMF: the window stretched over `size`) to
  // the image.
  TPlayer(const TMetafile& mf, QPainter& painter, QSize size, const QTransform& device = {})
      : mf_(mf), p_(painter), size_(size), device_(device) {
    // The table has the header's object count of slots. A negative count gives none, so every
    // object index is then out of range and ignored.
    objects_.resize(size_t(std::max(mf.objectCount, 0)));
    if (mf.kind == TMetafileKind::EMF) {
      SetUpEMFDevice();
    } else {  // a WMF starts with the placeable header's box as its window
      // The window starts as the header box, so a WMF without window records still maps its box
      // onto the picture.
      dc_.windowOrg = QPointF(mf.box.left, mf.box.top);
      dc_.windowExt = QPointF(mf.box.Width(), mf.box.Height());
    }
    // Antialiasing stays off for every record.
    p_.setRenderHint(QPainter::Antialiasing, false);
  }

  // Counts records whose type neither player handles.
  int unknown = 0;
  // What the records drew, in image pixels (clipping aside).
  QRectF drawn;

  void Play() {
    // For WMF the function number is the low 16 bits of the record type.
    WalkMetafileRecords(mf_, [&](const TMetafileRecord& r) {
      if (mf_.kind == TMetafileKind::WMF)
        PlayWMF(r.type & 0xFFFF, TParamReader{r.params});
      else
        PlayEMF(r, TParamReader{r.params});
      return true;
    });
  }

 private:
  // ---- Mapping ----
  void SetUpEMFDevice() {
    // The frame (0.01 mm) in reference-device pixels is what the picture shows.
    const double pxPerMmX = mf_.deviceMmX > 0 && mf_.devicePixelsX > 0 ? double(mf_.devicePixelsX) / mf_.deviceMmX : 96 / 25.4;
    // Reference-device pixels per millimetre, taken from the header. Without header values it is
    // 96 dpi, about 3.78; for example, 1024 pixels over 320 mm gives 3.2.
    const double pxPerMmY = mf_.deviceMmY > 0 && mf_.devicePixelsY > 0 ? double(mf_.devicePixelsY) / mf_.deviceMmY : 96 / 25.4;
    // The box is in hundredths of a millimetre, hence the division by 100. A box 21000 wide at 3.2
    // px/mm is 672 pixels.
    QRectF frame(mf_.box.left * pxPerMmX / 100, mf_.box.top * pxPerMmY / 100, mf_.box.Width() * pxPerMmX / 100,
                 mf_.box.Height() * pxPerMmY / 100);
    // An empty frame falls back to the bounds, whose right and bottom are inclusive (hence the
    // +1), and then to the whole picture.
    if (frame.width() <= 0 || frame.height() <= 0)
      frame = QRectF(mf_.bounds.left, mf_.bounds.top, mf_.bounds.Width() + 1, mf_.bounds.Height() + 1);
    if (frame.width() <= 0 || frame.height() <= 0) frame = QRectF(0, 0, size_.width(), size_.height());
    // Moves the frame to the origin and scales it onto the picture. A 672-pixel frame on a
    // 336-pixel-wide image scales x by 0.5.
    device_ = QTransform::fromTranslate(-frame.left(), -frame.top()) *
              QTransform::fromScale(size_.width() / frame.width(), size_.height() / frame.height());
    pxPerMm_ = QPointF(pxPerMmX, pxPerMmY);
  }

  // Logical units to image pixels.
  QTransform Transform() const {
    const TDCState& s = dc_;
    // For WMF, map mode and viewport play no part. The window is stretched over the picture, and
    // device_ then applies the bounds measured by the first pass. A zero-sized window falls back
    // to the picture's size, so there is no division by zero.
    if (mf_.kind == TMetafileKind::WMF) {
      QRectF window(s.windowOrg, QSizeF(s.windowExt.x(), s.windowExt.y()));
      if (window.width() == 0 || window.height() == 0) window = QRectF(0, 0, size_.width(), size_.height());
      return QTransform::fromTranslate(-window.left(), -window.top()) *
             QTransform::fromScale(size_.width() / window.width(), size_.height() / window.height()) * device_;
    }
    QTransform page;
    // Fixed modes scale by reference pixels per millimetre over logical units per millimetre and
    // flip y so that it grows upward. In mode 3, 100 units make a millimetre, so at 3.2 px/mm 1000
    // units become 32 pixels.
    const auto fixed = [&](double unitsPerMm, bool flip) {
      return QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) *
             QTransform::fromScale(pxPerMm_.x() / unitsPerMm, (flip ? -1 : 1) * pxPerMm_.y() / unitsPerMm) *
             QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
    };
    switch (s.mapMode) {
      case 2: page = fixed(10, true); break;          // MM_LOMETRIC
      case 3: page = fixed(100, true); break;         // MM_HIMETRIC
      // A hundredth of an inch is 0.254 mm, so about 3.94 such units make a millimetre.
      case 4: page = fixed(1 / 0.254, true); break;   // MM_LOENGLISH
      case 5: page = fixed(1 / 0.0254, true); break;  // MM_HIENGLISH
      case 6: page = fixed(1 / 0.01764, true); break; // MM_TWIPS
      case 7:
      case 8: {
        // A zero window extent counts as 1, so there is no division by zero.
        const double wx = s.windowExt.x() ? s.windowExt.x() : 1, wy = s.windowExt.y() ? s.windowExt.y() : 1;
        double sx = s.viewportExt.x() / wx, sy = s.viewportExt.y() / wy;
        if (s.mapMode == 7) {  // isotropic: the smaller scale on both axes
          // Isotropic mapping keeps each axis's sign but uses the smaller magnitude. Scales of 2
          // and -3 become 2 and -2.
          const double m = std::min(std::abs(sx), std::abs(sy));
          sx = std::copysign(m, sx), sy = std::copysign(m, sy);
        }
        page = QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) * QTransform::fromScale(sx, sy) *
               QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
        break;
      }
      default:
        // Text mode and any unknown mode map one logical unit to one pixel, shifted by the two
        // origins.
        page = QTransform::fromTranslate(s.viewportOrg.x() - s.windowOrg.x(), s.viewportOrg.y() - s.windowOrg.y());
    }
    // QTransform products apply left to right: world first, then page, then device.
    return s.world * page * device_;
  }

  // The square root of the area scale. Scaling x by 2 and y by 3 gives sqrt(6), about 2.45.
  double ScaleOf(const QTransform& t) const { return std::sqrt(std::abs(t.determinant())); }

  // ---- Drawing ----
  QPen Pen(const QTransform& t) const {
    const TPenObj& pen = dc_.pen;
    // The low four bits hold the style, and 5 is no pen.
    if ((pen.style & 0xF) == 5) return Qt::NoPen;
    // Widths are scaled to pixels and never drop below one, so a width-0 pen draws one pixel wide.
    const double w = std::max(1.0, pen.width * ScaleOf(t));
    QPen q(pen.color, w);
    static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    // Styles 6 and above keep the solid line QPen starts with.
    if ((pen.style & 0xF) < 5) q.setStyle(kStyles[pen.style & 0xF]);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    return q;
  }
  QBrush Brush() const { return BrushOf(dc_.brush); }
  QBrush BrushOf(const TBrushObj& b) const {
    switch (b.style) {
      case 1: return Qt::NoBrush;
      case 2: {
        static const Qt::BrushStyle kHatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
        // Hatch values outside 0..5 are clamped to the nearest pattern.
        return QBrush(b.color, kHatch[std::clamp(b.hatch, 0, 5)]);
      }
      case 3:
      case 5:
      // A pattern brush whose bitmap failed to decode paints its plain colour instead.
      case 6: return b.pattern.isNull() ? QBrush(b.color) : QBrush(b.pattern);
      default: return QBrush(b.color);
    }
  }

  // Draws `path` (logical units) with the current pen and brush (fill: with the brush).
  // The mix mode of pens and brushes: the painter's composition for the raster
  // operations, a fixed or inverted colour for the others. R2_NOP draws nothing.
  bool Mixes() const { return dc_.rop2 != 11; }
  // The raster mixes map to Qt's matching raster composition modes. Every other mix draws normally
  // over the picture, including copy and the colour mixes handled in Mixed.
  void SetMix() {
    switch (dc_.rop2) {
      case 6: p_.setCompositionMode(QPainter::RasterOp_NotDestination); break;              // R2_NOT
      case 7: p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;        // R2_XORPEN
      case 9: p_.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;        // R2_MASKPEN
      case 10: p_.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;    // R2_NOTXORPEN
      case 15: p_.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;        // R2_MERGEPEN
      default: p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
  // Colour mixes replace the brush: black, white, or the inverse colour of a non-texture brush. No
  // brush stays no brush.
  QBrush Mixed(const QBrush& brush) const {
    if (brush.style() == Qt::NoBrush) return brush;
    if (dc_.rop2 == 1) return QBrush(Qt::black);  // R2_BLACK
    if (dc_.rop2 == 16) return QBrush(Qt::white);  // R2_WHITE
    if (dc_.rop2 == 4 && brush.style() != Qt::TexturePattern) {  // R2_NOTCOPYPEN
      QBrush inverse = brush;
      const QColor c = brush.color();
      // Each channel is inverted: (200, 30, 0) becomes (55, 225, 255).
      inverse.setColor(QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()));
      return inverse;
    }
    return brush;
  }
  QPen Mixed(QPen pen) const {
    // A pen's brush goes through the same mixing, so a pen drawn with the inverting mix shows its
    // inverse colour.
    if (pen.style() != Qt::NoPen) pen.setBrush(Mixed(pen.brush()));
    return pen;
  }

  void DrawPath(const QPainterPath& path, bool fill, bool stroke = true) {
    // The no-op mix draws nothing and leaves the drawn bounds as they are.
    if (!Mixes()) return;
    // Save and restore keep the composition mode from leaking into later records.
    p_.save();
    SetMix();
    DrawPathMixed(path, fill, stroke);
    p_.restore();
  }
  void DrawPathMixed(const QPainterPath& path, bool fill, bool stroke) {
    const QTransform t = Transform();
    // The path is mapped to image pixels before drawing, so the painter does not transform it
    // again.
    QPainterPath device = t.map(path);
    // Fill mode 2 is winding; every other value is even-odd.
    device.setFillRule(dc_.polyFill == 2 ? Qt::WindingFill : Qt::OddEvenFill);
    ApplyClip();
    if (fill) {
      const QBrush brush = Brush();
      if (brush.style() != Qt::NoBrush) {
        // A hatch with an opaque background first fills the background colour, so the gaps between
        // hatch lines are painted.
        if (brush.style() >= Qt::HorPattern && brush.style() <= Qt::DiagCrossPattern && dc_.bkMode == 2)
          p_.fillPath(device, Mixed(QBrush(dc_.bkColor)));
        p_.fillPath(device, Mixed(brush));
        Touch(device.boundingRect());
      }
    }
    if (stroke) {
      const QPen pen = Mixed(Pen(t));
      p_.strokePath(device, pen);
      // A stroke grows the bounds by half the pen width on each side. A 4-pixel pen around a 10x10
      // box gives 14x14.
      if (pen.style() != Qt::NoPen) {
        const double half = pen.widthF() / 2;
        Touch(device.boundingRect().adjusted(-half, -half, half, half));
      }
    }
  }
  // drawn is the union of everything painted. PlayMetafile reads it after the measuring pass.
  void Touch(const QRectF& r) { drawn = drawn.isNull() ? r : drawn.united(r); }

  // Every drawing helper calls this, so the painter's clip follows the state's current clip.
  void ApplyClip() {
    if (dc_.clip)
      p_.setClipRegion(*dc_.clip);
    else
      p_.setClipping(false);
  }

  // Clips are regions of whole image pixels, as the platform's are: their cost is bounded
  // by the picture's size whatever the records ask for.
  QRegion Whole() const { return QRegion(0, 0, size_.width(), size_.height()); }
  // The pixels whose centres `polygon` (image coordinates) covers, within the picture.
  QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule = Qt::OddEvenFill) const {
    // A polygon without area, or lying wholly outside the picture, gives an empty region.
    const QRectF box = polygon.boundingRect();
    if (!(box.width() > 0 && box.height() > 0) || !box.intersects(QRectF(0, 0, size_.width(), size_.height()))) return {};
    QPolygonF inside;
    inside.reserve(polygon.size());
    for (const QPointF& q : polygon)  // far points are brought in so that rounding cannot overflow
      inside << QPointF(std::clamp(q.x(), -1.0 * size_.width(), 2.0 * size_.width()),
                        std::clamp(q.y(), -1.0 * size_.height(), 2.0 * size_.height()));
    // toPolygon rounds the points to whole pixels, and the result is cut to the picture.
    return QRegion(inside.toPolygon(), rule) & Whole();
  }
  QRegion PathRegion(const QPainterPath& path) const {
    return PolygonRegion(path.toFillPolygon(), path.fillRule());
  }
  // The union of the region's rectangles (right and bottom edges outside) through `t`,
  // joined pairwise so that many rectangles cost n log n.
  QRegion RegionOf(const std::vector<TMetafileBox>& rects, const QTransform& t) const {
    std::vector<QRegion> parts;
    parts.reserve(rects.size());
    for (const TMetafileBox& r : rects) {
      // Each rectangle is mapped as a polygon, so rotations and flips in t still give the right
      // pixels.
      QRegion part = PolygonRegion(t.map(QPolygonF(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)))));
      if (!part.isEmpty()) parts.push_back(std::move(part));
    }
    // Each round merges neighbours in pairs and carries an odd last part forward. Five parts
    // become 3, then 2, then 1.
    while (parts.size() > 1) {
      for (size_t i = 0; i + 1 < parts.size(); i += 2) parts[i / 2] = parts[i] | parts[i + 1];
      if (parts.size() % 2) parts[parts.size() / 2] = parts.back();
      parts.resize((parts.size() + 1) / 2);
    }
    return parts.empty() ? QRegion() : parts.front();
  }
  void IntersectClip(const QRectF& logical, bool exclude) {
    // Exclusion removes the rectangle from the clip (mode 4); otherwise the clip is intersected
    // with it (mode 1).
    CombineClip(PolygonRegion(Transform().map(QPolygonF(logical))), exclude ? 4 : 1);
  }
  // Combines `region` (image pixels) with the clip: 1 and, 2 or, 3 xor, 4 diff, 5 copy.
  void CombineClip(const QRegion& region, int mode) {
    // Without a clip, the whole picture stands in, so intersecting with a rectangle clips to that
    // rectangle.
    const QRegion current = dc_.clip ? *dc_.clip : Whole();
    switch (mode) {
      case 1: dc_.clip = current & region; break;
      case 2: dc_.clip = current | region; break;
      case 3: dc_.clip = current ^ region; break;
      case 4: dc_.clip = current - region; break;
      case 5: dc_.clip = region; break;
      // Unknown modes leave the clip unchanged.
      default: break;
    }
  }
  void OffsetClip(QPointF logical) {
    if (!dc_.clip) return;
    const QTransform t = Transform();
    // The shift is the difference of two mapped points, so the origin's translation drops out and
    // only scale and flips act.
    const QPointF shift = t.map(logical) - t.map(QPointF(0, 0));
    // Shifts are clamped to twice the picture size before rounding, since larger shifts move the
    // clip off the picture anyway.
    const auto pixels = [](double v, int side) { return int(std::lround(std::clamp(v, -2.0 * side, 2.0 * side))); };
    dc_.clip = dc_.clip->translated(pixels(shift.x(), size_.width()), pixels(shift.y(), size_.height())) & Whole();
  }
  // Fills a region (image pixels) with `brush`, or inverts what lies under it.
  void FillRegion(const QRegion& region, const QBrush& brush, bool invert = false) {
    // An empty region draws nothing; so does a null brush unless the region is inverted. Inversion
    // fills black under the not-destination mode, so only the pixels already there matter.
    if (region.isEmpty() || (!invert && brush.style() == Qt::NoBrush)) return;
    ApplyClip();
    p_.save();
    if (invert) p_.setCompositionMode(QPainter::RasterOp_NotDestination);
    // A region is filled rectangle by rectangle.
    for (const QRect& r : region) p_.fillRect(r, invert ? QBrush(Qt::black) : brush);
    p_.restore();
    Touch(region.boundingRect());
  }
  // The border of a region: the pixels within `stroke` (logical width and height, at
  // least a pixel) of its edge, filled with `brush`.
  void FrameRegion(const std::vector<TMetafileBox>& rects, QSizeF stroke, const QBrush& brush) {
    const QTransform t = Transform();
    const QRegion outer = RegionOf(rects, t);
    // The stroke's width and height are mapped to pixels, then clamped to between 1 and the
    // picture's size.
    const QPointF d = t.map(QPointF(stroke.width(), stroke.height())) - t.map(QPointF(0, 0));
    const int dx = std::clamp(int(std::lround(std::abs(d.x()))), 1, size_.width());
    const int dy = std::clamp(int(std::lround(std::abs(d.y()))), 1, size_.height());
    // Inner pixels are those whose neighbours dx and dy away on every side are also in the region,
    // and the border is the rest. A 10x10 square with a 2-pixel stroke keeps a 6x6 inner square.
    const QRegion inner = outer & outer.translated(dx, 0) & outer.translated(-dx, 0) & outer.translated(0, dy) &
                          outer.translated(0, -dy);
    FillRegion(outer - inner, brush);
  }
  // An index out of range, or a slot holding no region, gives null, and the region records then do
  // nothing.
  const std::vector<TMetafileBox>* RegionAt(std::uint32_t index) const {
    if (index >= objects_.size()) return nullptr;
    const auto* region = std::get_if<TRegionObj>(&objects_[index]);
    return region ? &region->rects : nullptr;
  }
  // The brush of object `index` (EMF: or a stock brush); the null brush when there is none.
  TBrushObj BrushObjectAt(std::uint32_t index) const {
    // In EMF the high bit marks a stock object. Stock brushes 0 to 4 are greys from white to
    // black; any other stock index is the null brush.
    if (mf_.kind == TMetafileKind::EMF && (index & 0x80000000u)) {
      static const int kGray[] = {255, 192, 128, 64, 0};
      const std::uint32_t n = index & 0x7FFFFFFF;
      return n <= 4 ? TBrushObj{0, QColor(kGray[n], kGray[n], kGray[n]), 0, {}} : TBrushObj{1, Qt::white, 0, {}};
    }
    if (index < objects_.size())
      if (const auto* brush = std::get_if<TBrushObj>(&objects_[index])) return *brush;
    // A missing slot, or one that holds no brush, gives the null brush, so nothing is drawn.
    return TBrushObj{1, Qt::white, 0, {}};
  }

  void Text(QPointF at, const QString& text, const std::vector<double>& dx, std::optional<QRectF> opaqueRect,
            bool clipToRect) {
    if (text.isEmpty()) return;
    const QTransform t = Transform();
    // Alignment bit 1 means text starts at the current position and moves it along.
    const bool updateCP = dc_.textAlign & 1;
    if (updateCP) at = dc_.position;
    // Both scales come from the transform's matrix. Each is 1 under a pure rotation and equals the
    // axis factor under a plain scale.
    const double scaleY = std::sqrt(t.m12() * t.m12() + t.m22() * t.m22());
    const double scaleX = std::sqrt(t.m11() * t.m11() + t.m21() * t.m21());
    const QFont font = Font(scaleX, scaleY);
    p_.setFont(font);
    const QFontMetricsF fm(font);
    double width = 0;
    // When per-character advances are given, they fix the width. Advances 10, 10 and 12 at scale 2
    // give 64 pixels.
    if (!dx.empty()) {
      for (double d : dx) width += d * scaleX;
    } else {
      width = fm.horizontalAdvance(text);
    }
    ApplyClip();
    if (opaqueRect) {
      const QPolygonF poly = t.map(QPolygonF(*opaqueRect));
      p_.setPen(Qt::NoPen);
      p_.setBrush(dc_.bkColor);
      p_.drawPolygon(poly);
      Touch(poly.boundingRect());
      // The clip option narrows the painter's clip to the rectangle's bounding box; the next
      // ApplyClip replaces it.
      if (clipToRect) p_.setClipRect(poly.boundingRect(), Qt::IntersectClip);
    }
    const QPointF origin = t.map(at);
    p_.save();
    p_.translate(origin);
    // Escapement is in tenths of a degree, so 900 turns the text 90 degrees. The sign reverses
    // when the mapping flips y.
    if (dc_.font.escapement) p_.rotate(-dc_.font.escapement / 10.0 * (t.m22() < 0 ? -1 : 1));
    double x = 0, y = 0;
    // Horizontal bits: 2 right, 6 centre, 0 left. Vertical bits: 0 top (the text moves down by its
    // ascent), 8 bottom, 24 baseline.
    const int h = dc_.textAlign & 6, v = dc_.textAlign & 24;
    if (h == 6) x = -width / 2;
    else if (h == 2) x = -width;
    if (v == 0) y = fm.ascent();
    else if (v == 8) y = -fm.descent();
    // In opaque background mode a box is painted under the text, unless an opaque rectangle was
    // already filled.
    if (dc_.bkMode == 2 && !opaqueRect) p_.fillRect(QRectF(x, y - fm.ascent(), width, fm.height()), dc_.bkColor);
    Touch(p_.transform().mapRect(QRectF(x, y - fm.ascent(), width, fm.height())));
    p_.setPen(dc_.textColor);
    if (dx.empty()) {
      p_.drawText(QPointF(x, y), text);
    } else {
      for (int i = 0; i < text.size(); ++i) {
        p_.drawText(QPointF(x, y), QString(text[i]));
        // A character past the end of the advance list falls back to the font's own advance.
        x += i < int(dx.size()) ? dx[size_t(i)] * scaleX : fm.horizontalAdvance(text[i]);
      }
    }
    p_.restore();
    // The position is kept in logical units, so the pixel width is divided back by the x scale.
    if (updateCP && scaleX > 0) dc_.position = at + QPointF(width / scaleX, 0);
  }

  // The selected font at the picture's scale. A negative height is the characters' em
  // height, a positive one the cell's (ascent and descent); a width is the average
  // character width, taken by stretching the face.
  QFont Font(double scaleX, double scaleY) const {
    const TFontObj& f = dc_.font;
    QFont font(f.face.isEmpty() ? QStringLiteral("Sans") : f.face);
    font.setWeight(Weight(f.weight));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    // Pixel sizes are kept between 1 and 4096.
    const auto pixels = [](double px) { return int(std::lround(std::clamp(px, 1.0, 4096.0))); };
    // A zero height is treated as 12 units.
    const double px = std::abs(f.height ? f.height : 12) * scaleY;
    font.setPixelSize(pixels(px));
    if (f.height > 0) {
      const QFontMetricsF cell(font);
      // For a cell height the size is scaled so that ascent plus descent match it. Asking for 20
      // pixels where the face's cell is 24 at size 20 gives about 17.
      if (cell.ascent() + cell.descent() > 0) font.setPixelSize(pixels(px * font.pixelSize() / (cell.ascent() + cell.descent())));
    }
    if (f.width != 0) {
      const double average = QFontMetricsF(font).averageCharWidth();
      // Stretch is the asked width as a percentage of the face's average width. A width of 6 units
      // at scale 2 against an average of 8 gives 150.
      if (average > 0) font.setStretch(std::clamp(int(std::lround(100 * std::abs(f.width) * scaleX / average)), 1, 4000));
    }
    return font;
  }

  // A packed DIB drawn into the logical rectangle `dest` from the DIB's `src` rectangle
  // (its own coordinates, bottom-up rows).
  void DIB(std::span<const std::uint8_t> dib, QRectF dest, QRectF src, std::uint32_t rop, bool srcIsBottomUp) {
    // Fewer than 40 bytes is treated as a raster fill with no source.
    if (dib.size() < 40) return RopFill(dest, rop);
    TPixelGraphic bitmap;
    try {
      TMemoryStream stream(dib.data(), dib.size());
      // A first field of 12 selects the short core header.
      bitmap.ReadDIB(stream, GetLE32(dib.data()) == 12);
    } catch (const std::exception&) {
      return;
    }
    const QImage image = ToQImage(bitmap);
    if (image.isNull()) return;
    if (src.isEmpty()) src = QRectF(0, 0, image.width(), image.height());
    // For bottom-up sources the top is counted from the bottom. Top 0 and height 10 in a 100-row
    // image becomes top 90.
    if (srcIsBottomUp) src.moveTop(image.height() - src.top() - src.height());
    const QTransform t = Transform();
    ApplyClip();
    p_.save();
    // Here the painter carries the mapping, so dest stays in logical units and the image is scaled
    // with it.
    p_.setTransform(t);
    // Three raster codes map to Qt modes: the AND one to multiply, the OR one to lighten and the
    // XOR one to xor. Every other code copies.
    switch (rop) {
      case 0x008800C6: p_.setCompositionMode(QPainter::CompositionMode_Multiply); break;  // SRCAND
      case 0x00EE0086: p_.setCompositionMode(QPainter::CompositionMode_Lighten); break;   // SRCPAINT
      case 0x00660046: p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;  // SRCINVERT
      default: break;
    }
    p_.drawImage(dest, image, src);
    Touch(p_.transform().mapRect(dest));
    p_.restore();
  }

  // Raster operations without a source: black, white, pattern copy, destination inversion and
  // pattern xor.
  void RopFill(QRectF dest, std::uint32_t rop) {
    const QPolygonF poly = Transform().map(QPolygonF(dest));
    ApplyClip();
    QPainterPath path;
    path.addPolygon(poly);
    p_.save();
    switch (rop) {
      case 0x00000042: p_.fillPath(path, Qt::black); break;  // BLACKNESS
      case 0x00FF0062: p_.fillPath(path, Qt::white); break;  // WHITENESS
      case 0x00F00021: p_.fillPath(path, Brush()); break;    // PATCOPY
      case 0x00550009:  // DSTINVERT
        p_.setCompositionMode(QPainter::RasterOp_NotDestination);
        p_.fillPath(path, Qt::black);
        break;
      case 0x005A0049:  // PATINVERT
        p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p_.fillPath(path, Brush());
        break;
      // Any other code draws nothing and leaves the drawn bounds untouched.
      default: p_.restore(); return;
    }
    p_.restore();
    Touch(poly.boundingRect());
  }

  // ---- Objects ----
  void AddObject(TObject obj) {
    // A new object takes the lowest free slot. When every slot is taken, the object is dropped.
    for (auto& slot : objects_) {
      if (std::holds_alternative<std::monostate>(slot)) {
        slot = std::move(obj);
        return;
      }
    }
  }
  void SetObject(std::uint32_t index, TObject obj) {
    // EMF records name their own slot. An index past the table is ignored.
    if (index < objects_.size()) objects_[index] = std::move(obj);
  }
  void Select(std::uint32_t index) {
    // EMF stock objects carry the high bit and go to SelectStock.
    if (mf_.kind == TMetafileKind::EMF && (index & 0x80000000u)) return SelectStock(index & 0x7FFFFFFF);
    if (index >= objects_.size()) return;
    const TObject& o = objects_[index];
    // Selecting copies the object into the state, so deleting it later leaves the selected pen,
    // brush or font in use. Selecting a region or palette changes nothing.
    if (auto* pen = std::get_if<TPenObj>(&o)) dc_.pen = *pen;
    if (auto* brush = std::get_if<TBrushObj>(&o)) dc_.brush = *brush;
    if (auto* font = std::get_if<TFontObj>(&o)) dc_.font = *font;
  }
  void SelectStock(std::uint32_t n) {
    static const int kGray[] = {255, 192, 128, 64, 0};
    // Stock indices: 0 to 4 are grey brushes from white to black, 5 the null brush, 6 a white pen,
    // 7 a black pen, 8 the null pen, and 10 to 17 the default font. Any other index is ignored.
    if (n <= 4) dc_.brush = TBrushObj{0, QColor(kGray[n], kGray[n], kGray[n]), 0, {}};
    else if (n == 5) dc_.brush = TBrushObj{1, Qt::white, 0, {}};
    else if (n == 6) dc_.pen = TPenObj{0, 0, Qt::white};
    else if (n == 7) dc_.pen = TPenObj{0, 0, Qt::black};
    else if (n == 8) dc_.pen = TPenObj{5, 0, Qt::black};
    else if (n >= 10 && n <= 17) dc_.font = TFontObj{};
  }
  void Delete(std::uint32_t index) {
    if (index < objects_.size()) objects_[index] = std::monostate{};
  }
  void SaveDC() {
    // Saves beyond the depth limit are dropped.
    if (int(saved_.size()) < TMetafileLimits::MaxSaveDepth) saved_.push_back(dc_);
  }
  void RestoreDC(int n) {
    // n < 0: that many levels back; n > 0: the n-th saved state.
    int target = n < 0 ? int(saved_.size()) + n : n - 1;
    // Requests out of range, 0 included, change nothing.
    if (target < 0 || target >= int(saved_.size())) return;
    dc_ = saved_[size_t(target)];
    saved_.resize(size_t(target));
  }

  // A zero weight counts as 400; every weight is clamped to 100..900.
  static QFont::Weight Weight(int w) { return QFont::Weight(std::clamp(w ? w : 400, 100, 900)); }

  // ---- WMF ----
  QPointF WPoint(const TParamReader& in, size_t o) const { return QPointF(in.S16(o + 2), in.S16(o)); }  // y, x
  QRectF WRect(const TParamReader& in, size_t o) const {  // bottom, right, top, left
    return QRectF(QPointF(in.S16(o + 6), in.S16(o + 4)), QPointF(in.S16(o + 2), in.S16(o))).normalized();
  }
  QPolygonF WPoints(const TParamReader& in, size_t o, int count) const {
    QPolygonF poly;
    count = std::clamp(count, 0, TMetafileLimits::MaxPoints);
    // A short record gives only the whole points it holds. Ten bytes after the offset give 2
    // points.
    if (!in.Has(o, size_t(count) * 4)) count = int((in.p.size() > o ? in.p.size() - o : 0) / 4);
    for (int i = 0; i < count; ++i) poly << QPointF(in.S16(o + 4 * size_t(i)), in.S16(o + 4 * size_t(i) + 2));
    return poly;
  }
  QString Ansi(const TParamReader& in, size_t o, int count) const {
    // The length is clamped to the bytes present, and the bytes are read as Latin-1.
    count = std::max(0, std::min<int>(count, int(in.p.size() > o ? in.p.size() - o : 0)));
    return QString::fromLatin1(reinterpret_cast<const char*>(in.p.data() + o), count);
  }
  QPainterPath ArcPath(QRectF box, QPointF start, QPointF end, int kind) const {
    // kind 0 arc, 1 chord, 2 pie; counter-clockwise from start to end as in GDI.
    const QPointF c = box.center();
    // Angles are measured in degrees with y pointing up, on the box scaled to a circle, matching
    // QPainterPath's arc angles.
    const auto angle = [&](QPointF p) { return std::atan2(-(p.y() - c.y()) * box.width(), (p.x() - c.x()) * box.height()) * 180 / M_PI; };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    // A sweep of zero or less wraps around: from 90 to 0 degrees sweeps 270, and equal angles
    // sweep a full circle.
    if (sweep <= 0) sweep += 360;
    QPainterPath path;
    if (kind == 2) {
      // A pie starts and ends at the centre. A chord closes the arc with a straight line.
      path.moveTo(c);
      path.arcTo(box, a0, sweep);
      path.closeSubpath();
    } else {
      path.arcMoveTo(box, a0);
      path.arcTo(box, a0, sweep);
      if (kind == 1) path.closeSubpath();
    }
    return path;
  }

  void PlayWMF(std::uint32_t fn, const TParamReader& in) {
    switch (fn) {
      case 0x0000: break;
      case 0x0103: dc_.mapMode = in.U16(0); break;
      case 0x020B: dc_.windowOrg = WPoint(in, 0); break;
      case 0x020C: dc_.windowExt = WPoint(in, 0); break;
      case 0x020D: dc_.viewportOrg = WPoint(in, 0); break;
      case 0x020E: dc_.viewportExt = WPoint(in, 0); break;
      case 0x0201: dc_.bkColor = ColorRef(in.U32(0)); break;
      case 0x0102: dc_.bkMode = in.U16(0); break;
      case 0x0209: dc_.textColor = ColorRef(in.U32(0)); break;
      case 0x012E: dc_.textAlign = in.U16(0); break;
      case 0x0106: dc_.polyFill = in.U16(0); break;
      case 0x0104: dc_.rop2 = in.U16(0); break;
      // Style, then width (the second value of the width pair is skipped), then colour at byte 6.
      case 0x02FA: AddObject(TPenObj{in.U16(0), double(in.S16(2)), ColorRef(in.U32(6))}); break;
      case 0x02FC: AddObject(TBrushObj{in.U16(0), ColorRef(in.U32(2)), in.U16(6), {}}); break;
      case 0x02FB: {
        TFontObj f;
        f.height = in.S16(0);
        f.width = in.S16(2);
        f.escapement = in.S16(4);
        f.weight = in.S16(8);
        f.italic = in.Has(10, 1) && in.p[10];
        f.underline = in.Has(11, 1) && in.p[11];
        f.strikeOut = in.Has(12, 1) && in.p[12];
        // The face name starts at byte 18 and stops at a zero byte or after 32 bytes. Orientation,
        // at byte 6, is not read.
        if (in.p.size() > 18) {
          size_t n = 0;
          while (18 + n < in.p.size() && n < 32 && in.p[18 + n]) ++n;
          f.face = QString::fromLatin1(reinterpret_cast<const char*>(in.p.data() + 18), int(n));
        }
        AddObject(f);
        break;
      }
      case 0x0142: {  // DIBCreatePatternBrush
        TBrushObj b{3, Qt::black, 0, {}};
        // The packed DIB follows the first 4 bytes. A DIB that fails to decode leaves a null
        // pattern, which BrushOf paints black.
        if (in.p.size() > 4) {
          TPixelGraphic bitmap;
          try {
            TMemoryStream s(in.p.data() + 4, in.p.size() - 4);
            bitmap.ReadDIB(s, false);
            b.pattern = ToQImage(bitmap);
          } catch (const std::exception&) {
          }
        }
        AddObject(b);
        break;
      }
      case 0x01F9:  // CreatePatternBrush (old bitmap): shown as a grey brush
        AddObject(TBrushObj{0, Qt::gray, 0, {}});
        break;
      case 0x00F7: AddObject(TPaletteObj{}); break;
      case 0x06FF: {  // CreateRegion: a malformed region still takes its slot, empty
        const std::optional<TMetafileRegion> region = ParseWMFRegion(in.p);
        AddObject(TRegionObj{region ? region->rects : std::vector<TMetafileBox>{}});
        break;
      }
      case 0x012C:  // SelectClipRegion
        // Records whose index is not a region are skipped. Here the region replaces the clip (mode
        // 5).
        if (const auto* rects = RegionAt(in.U16(0))) CombineClip(RegionOf(*rects, Transform()), 5);
        break;
      case 0x0228:  // FillRegion: region, brush
        if (const auto* rects = RegionAt(in.U16(0))) FillRegion(RegionOf(*rects, Transform()), BrushOf(BrushObjectAt(in.U16(2))));
        break;
      case 0x012B:  // PaintRegion: with the current brush
        if (const auto* rects = RegionAt(in.U16(0))) FillRegion(RegionOf(*rects, Transform()), Brush());
        break;
      case 0x0429:  // FrameRegion: region, brush, height, width
        if (const auto* rects = RegionAt(in.U16(0)))
          FrameRegion(*rects, QSizeF(in.S16(6), in.S16(4)), BrushOf(BrushObjectAt(in.U16(2))));
        break;
      case 0x012A:  // InvertRegion
        if (const auto* rects = RegionAt(in.U16(0))) FillRegion(RegionOf(*rects, Transform()), {}, true);
        break;
      case 0x0220: OffsetClip(QPointF(in.S16(2), in.S16(0))); break;  // OffsetClipRgn: y, x
      case 0x012D: Select(in.U16(0)); break;
      case 0x01F0: Delete(in.U16(0)); break;
      case 0x001E: SaveDC(); break;
      case 0x0127: RestoreDC(in.S16(0)); break;
      // Moves the current position without drawing.
      case 0x0214: dc_.position = WPoint(in, 0); break;
      case 0x0213: {
        // Draws from the old position to the new one, leaves the position there, and does not
        // fill.
        QPainterPath path(dc_.position);
        dc_.position = WPoint(in, 0);
        path.lineTo(dc_.position);
        DrawPath(path, false);
        break;
      }
      case 0x0325:
      case 0x0324: {
        // The point count comes first and the points follow. 0x0324 closes and fills the shape;
        // 0x0325 only strokes it.
        const QPolygonF poly = WPoints(in, 2, in.S16(0));
        QPainterPath path;
        path.addPolygon(poly);
        if (fn == 0x0324) path.closeSubpath();
        DrawPath(path, fn == 0x0324);
        break;
      }
      case 0x0538: {
        // The per-polygon counts come first, then the points of every polygon in turn; the offset
        // starts past the count table.
        const int polys = std::clamp<int>(in.U16(0), 0, TMetafileLimits::MaxPoints);
        size_t o = 2 + 2 * size_t(polys);
        QPainterPath path;
        // Reading stops once the offset runs past the record.
        for (int i = 0; i < polys && in.Has(o, 0); ++i) {
          const int n = in.U16(2 + 2 * size_t(i));
          QPolygonF poly = WPoints(in, o, n);
          path.addPolygon(poly);
          path.closeSubpath();
          o += 4 * size_t(n);
        }
        // All polygons share one path, so where they overlap they fill together under the fill
        // mode.
        DrawPath(path, true);
        break;
      }
      case 0x041B: {
        QPainterPath path;
        path.addRect(WRect(in, 0));
        DrawPath(path, true);
        break;
      }
      case 0x061C: {
        QPainterPath path;
        // The corner ellipse's width and height are halved to give Qt's radii: 20 by 10 gives
        // radii of 10 and 5.
        path.addRoundedRect(WRect(in, 4), in.S16(2) / 2.0, in.S16(0) / 2.0);
        DrawPath(path, true);
        break;
      }
      case 0x0418: {
        QPainterPath path;
        path.addEllipse(WRect(in, 0));
        DrawPath(path, true);
        break;
      }
      case 0x0817:
      case 0x081A:
      case 0x0830: {
        // Arcs are only stroked; chords and pies are also filled.
        const int kind = fn == 0x0817 ? 0 : fn == 0x0830 ? 1 : 2;
        DrawPath(ArcPath(WRect(in, 8), WPoint(in, 4), WPoint(in, 0), kind), kind != 0);
        break;
      }
      case 0x0521: {
        const int n = in.S16(0);
        // The string is padded to an even length, so the position follows at 2 plus n rounded up.
        // Five characters put it at offset 8.
        const size_t o = 2 + ((size_t(std::max(n, 0)) + 1) & ~size_t(1));
        Text(WPoint(in, o), Ansi(in, 2, n), {}, std::nullopt, false);
        break;
      }
      case 0x0A32: {
        const QPointF at = WPoint(in, 0);
        const int n = in.S16(4), options = in.U16(6);
        size_t o = 8;
        std::optional<QRectF> rect;
        // Option bits 2 (opaque) and 4 (clipped) mean a rectangle follows the options.
        if (options & 6) {
          rect = QRectF(QPointF(in.S16(8), in.S16(10)), QPointF(in.S16(12), in.S16(14))).normalized();
          o += 8;
        }
        const QString text = Ansi(in, o, n);
        o += (size_t(std::max(n, 0)) + 1) & ~size_t(1);
        std::vector<double> dx;
        for (int i = 0; i < text.size() && in.Has(o + 2 * size_t(i), 2); ++i) dx.push_back(in.S16(o + 2 * size_t(i)));
        // Advances are used only when there is one per character; otherwise the font's own
        // advances apply.
        if (int(dx.size()) != text.size()) dx.clear();
        Text(at, text, dx, (options & 2) ? rect : std::nullopt, options & 4);
        break;
      }
      case 0x0F43:  // StretchDIB: rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
        // The DIB starts at byte 22, after eleven parameter words. The rectangles are read as x,
        // y, width, height from their reversed order.
        DIB(in.p.subspan(std::min<size_t>(in.p.size(), 22)), QRectF(in.S16(20), in.S16(18), in.S16(16), in.S16(14)),
            QRectF(in.S16(12), in.S16(10), in.S16(8), in.S16(6)), in.U32(0), true);
        break;
      case 0x0B41:  // DIBStretchBlt: rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
        // A record exactly the size of its parameters carries no bitmap and becomes a raster fill.
        if (in.p.size() == 20) RopFill(QRectF(in.S16(18), in.S16(16), in.S16(14), in.S16(12)), in.U32(0));
        else DIB(in.p.subspan(std::min<size_t>(in.p.size(), 20)), QRectF(in.S16(18), in.S16(16), in.S16(14), in.S16(12)),
                 QRectF(in.S16(10), in.S16(8), in.S16(6), in.S16(4)), in.U32(0), false);
        break;
      case 0x0940:  // DIBBitBlt: rop, ySrc, xSrc, height, width, yDest, xDest, DIB
        if (in.p.size() == 18) RopFill(QRectF(in.S16(16), in.S16(14), in.S16(12), in.S16(10)), in.U32(0));
        else DIB(in.p.subspan(std::min<size_t>(in.p.size(), 16)), QRectF(in.S16(14), in.S16(12), in.S16(10), in.S16(8)),
                 QRectF(in.S16(6), in.S16(4), in.S16(10), in.S16(8)), in.U32(0), false);
        break;
      case 0x041D:  // PatBlt: rop, h, w, y, x
        RopFill(QRectF(in.S16(10), in.S16(8), in.S16(6), in.S16(4)), in.U32(0));
        break;
      case 0x0416: IntersectClip(WRect(in, 0), false); break;
      case 0x0415: IntersectClip(WRect(in, 0), true); break;
      // Unhandled records are counted and otherwise skipped.
      default: ++unknown;
    }
  }

  // ---- EMF ----
  QRectF ERect(const TParamReader& in, size_t o) const {
    // Left, top, right and bottom as 32-bit values, normalised so that reversed corners still give
    // a positive size.
    return QRectF(QPointF(in.S32(o), in.S32(o + 4)), QPointF(in.S32(o + 8), in.S32(o + 12))).normalized();
  }
  QPolygonF EPoints(const TParamReader& in, size_t o, std::uint32_t count, bool small) const {
    const size_t step = small ? 4 : 8;
    // Counts are capped and then cut to the points present. Small points are pairs of 16-bit
    // values.
    size_t n = std::min<size_t>(count, TMetafileLimits::MaxPoints);
    n = std::min(n, (in.p.size() > o ? in.p.size() - o : 0) / step);
    QPolygonF poly;
    poly.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
      poly << (small ? QPointF(in.S16(o + 4 * i), in.S16(o + 4 * i + 2)) : QPointF(in.S32(o + 8 * i), in.S32(o + 8 * i + 4)));
    return poly;
  }
  void Poly(const QPolygonF& poly, std::uint32_t type, bool toCurrent) {
    // Inside a path bracket, the "...To" records continue the open figure. Types 5 and 88 are the
    // Bezier ones.
    if (inPath_ && toCurrent) return ContinueFigure(poly, type == 5 || type == 88);
    QPainterPath local;
    QPolygonF pts = poly;
    // "...To" records start from the current position and leave it at their last point.
    if (toCurrent) pts.prepend(dc_.position);
    if (pts.isEmpty()) return;
    const bool bezier = type == 2 || type == 5 || type == 85 || type == 88;
    local.moveTo(pts[0]);
    if (bezier) {
      // Bezier points come in threes after the start; an incomplete final group is dropped.
      for (qsizetype i = 1; i + 2 < pts.size(); i += 3) local.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    } else {
      for (qsizetype i = 1; i < pts.size(); ++i) local.lineTo(pts[i]);
    }
    if (toCurrent) dc_.position = pts.last();
    // Only polygon types close and fill; polylines and Beziers are only stroked.
    const bool polygon = type == 3 || type == 86;
    if (polygon) local.closeSubpath();
    Emit(local, polygon, true);
  }
  // Inside a path bracket, LineTo and the ...To records continue the open figure from
  // the current position (in picture coordinates), so a closed outline fills as one.
  void ContinueFigure(const QPolygonF& poly, bool bezier) {
    if (poly.isEmpty()) return;
    const QTransform t = Transform();
    // A new figure starts at the current position, mapped to pixels, because path_ holds picture
    // coordinates.
    if (!figureOpen_) path_.moveTo(t.map(dc_.position));
    figureOpen_ = true;
    if (bezier) {
      for (qsizetype i = 0; i + 2 < poly.size(); i += 3) path_.cubicTo(t.map(poly[i]), t.map(poly[i + 1]), t.map(poly[i + 2]));
    } else {
      for (const QPointF& q : poly) path_.lineTo(t.map(q));
    }
    dc_.position = poly.last();
  }
  // Inside a path bracket the figure is collected; otherwise drawn.
  void Emit(const QPainterPath& local, bool fill, bool stroke) {
    if (inPath_) {
      // Figures are stored as mapped under the transform in force when they were recorded.
      path_.addPath(Transform().map(local));
      return;
    }
    DrawPath(local, fill, stroke);
  }
  void PolyPoly(const TParamReader& in, std::uint32_t type) {
    const bool small = type == 90 || type == 91;
    // The polygon count is at byte 16, and the per-polygon counts start at byte 24.
    const std::uint32_t polys = std::min<std::uint32_t>(in.U32(16), TMetafileLimits::MaxPoints);
    if (!in.Has(24, size_t(polys) * 4)) return;
    size_t o = 24 + 4 * size_t(polys);
    QPainterPath local;
    for (std::uint32_t i = 0; i < polys; ++i) {
      const std::uint32_t n = in.U32(24 + 4 * size_t(i));
      const QPolygonF poly = EPoints(in, o, n, small);
      // A polygon with no points read ends the list.
      if (poly.isEmpty()) break;
      local.addPolygon(poly);
      if (type == 8 || type == 91) local.closeSubpath();
      o += size_t(poly.size()) * (small ? 4 : 8);
    }
    Emit(local, type == 8 || type == 91, true);
  }
  void PathOp(int op) {  // 0 fill, 1 stroke, 2 both
    // Drawing ends the bracket, and the path is discarded afterwards whatever the operation.
    inPath_ = false;
    QPainterPath device = path_;
    device.setFillRule(dc_.polyFill == 2 ? Qt::WindingFill : Qt::OddEvenFill);
    ApplyClip();
    if (Mixes()) {
      p_.save();
      SetMix();
      // The path is already in pixels; only the pen width uses the current transform.
      if (op != 1 && Brush().style() != Qt::NoBrush) p_.fillPath(device, Mixed(Brush())), Touch(device.boundingRect());
      if (op != 0) p_.strokePath(device, Mixed(Pen(Transform()))), Touch(device.boundingRect());
      p_.restore();
    }
    path_ = QPainterPath();
  }

  void PlayEMF(const TMetafileRecord& record, const TParamReader& in) {
    const std::uint32_t type = record.type;
    switch (type) {
      case 1: case 14: case 70: break;
      case 17: dc_.mapMode = int(in.U32(0)); break;
      case 9: dc_.windowExt = QPointF(in.S32(0), in.S32(4)); break;
      case 10: dc_.windowOrg = QPointF(in.S32(0), in.S32(4)); break;
      case 11: dc_.viewportExt = QPointF(in.S32(0), in.S32(4)); break;
      case 12: dc_.viewportOrg = QPointF(in.S32(0), in.S32(4)); break;
      case 18: dc_.bkMode = int(in.U32(0)); break;
      case 19: dc_.polyFill = int(in.U32(0)); break;
      case 20: dc_.rop2 = int(in.U32(0)); break;
      case 22: dc_.textAlign = int(in.U32(0)); break;
      case 24: dc_.textColor = ColorRef(in.U32(0)); break;
      case 25: dc_.bkColor = ColorRef(in.U32(0)); break;
      // Moving ends the open figure, so the next line inside a bracket starts a new one.
      case 27: dc_.position = QPointF(in.S32(0), in.S32(4)), figureOpen_ = false; break;
      case 54: {
        if (inPath_) {
          ContinueFigure(QPolygonF{QPointF(in.S32(0), in.S32(4))}, false);
          break;
        }
        QPainterPath local(dc_.position);
        dc_.position = QPointF(in.S32(0), in.S32(4));
        local.lineTo(dc_.position);
        Emit(local, false, true);
        break;
      }
      case 33: SaveDC(); break;
      case 34: RestoreDC(in.S32(0)); break;
      case 35:
      case 36: {
        // Each float is read from its bits. Infinite or NaN values become 0.
        auto f = [&](size_t o) { float v; std::uint32_t u = in.U32(o); std::memcpy(&v, &u, 4); return std::isfinite(v) ? double(v) : 0.0; };
        const QTransform x(f(0), f(4), f(8), f(12), f(16), f(20));
        // Record 35 sets the transform outright. Record 36 reads a mode after the six values: 1
        // resets, 2 and 3 multiply on either side, 4 sets.
        const std::uint32_t mode = type == 35 ? 4 : in.U32(24);
        if (mode == 1) dc_.world = QTransform();
        else if (mode == 2) dc_.world = x * dc_.world;  // MWT_LEFTMULTIPLY
        else if (mode == 3) dc_.world = dc_.world * x;  // MWT_RIGHTMULTIPLY
        else if (mode == 4) dc_.world = x;              // MWT_SET
        break;
      }
      case 37: Select(in.U32(0)); break;
      case 40: Delete(in.U32(0)); break;
      // Index, style, width, then colour at byte 16; the second value of the width pair is
      // skipped.
      case 38: SetObject(in.U32(0), TPenObj{int(in.U32(4)), double(in.S32(8)), ColorRef(in.U32(16))}); break;
      case 95:  // ExtCreatePen: ihPen, offBmi, cbBmi, offBits, cbBits, style, width, brushStyle, color
        // Only the low four style bits are kept.
        SetObject(in.U32(0), TPenObj{int(in.U32(20) & 0xF), double(in.U32(24)), ColorRef(in.U32(32))});
        break;
      case 39: SetObject(in.U32(0), TBrushObj{int(in.U32(4)), ColorRef(in.U32(8)), int(in.U32(12)), {}}); break;
      case 94: {  // CreateDIBPatternBrushPt: ihBrush, usage, offBmi, cbBmi, offBits, cbBits
        TBrushObj b{5, Qt::black, 0, {}};
        const std::uint32_t offBmi = in.U32(8), cbBmi = in.U32(12), offBits = in.U32(16), cbBits = in.U32(20);
        // A pattern that fails to decode is a null image, and the brush then paints black.
        b.pattern = DibImage(in, offBmi, cbBmi, offBits, cbBits);
        SetObject(in.U32(0), b);
        break;
      }
      case 82: {  // ExtCreateFontIndirectW: ihFont, LOGFONTW
        TFontObj f;
        f.height = in.S32(4);
        f.width = in.S32(8);
        f.escapement = in.S32(12);
        f.weight = in.S32(20);
        f.italic = in.Has(24, 1) && in.p[24];
        f.underline = in.Has(25, 1) && in.p[25];
        f.strikeOut = in.Has(26, 1) && in.p[26];
        // The face name is up to 32 UTF-16 units, ending at a zero.
        for (size_t i = 0; i < 32 && in.Has(32 + 2 * i, 2) && in.U16(32 + 2 * i); ++i) f.face += QChar(in.U16(32 + 2 * i));
        SetObject(in.U32(0), f);
        break;
      }
      case 42:
      case 43:
      case 44: {
        QPainterPath local;
        const QRectF r = ERect(in, 0);
        if (type == 42) local.addEllipse(r);
        else if (type == 43) local.addRect(r);
        else local.addRoundedRect(r, in.S32(16) / 2.0, in.S32(20) / 2.0);
        Emit(local, true, true);
        break;
      }
      case 45: case 46: case 47: {
        const int kind = type == 45 ? 0 : type == 46 ? 1 : 2;
        Emit(ArcPath(ERect(in, 0), QPointF(in.S32(16), in.S32(20)), QPointF(in.S32(24), in.S32(28)), kind), kind != 0, true);
        break;
      }
      case 2: case 3: case 4: case 5: case 6:
        // Types 5 and 6 continue from the current position.
        Poly(EPoints(in, 20, in.U32(16), false), type, type == 5 || type == 6);
        break;
      case 85: case 86: case 87: case 88: case 89:
        Poly(EPoints(in, 20, in.U32(16), true), type, type == 88 || type == 89);
        break;
      case 7: case 8: case 90: case 91: PolyPoly(in, type); break;
      // Starts collecting figures into an empty path.
      case 59: inPath_ = true, figureOpen_ = false, path_ = QPainterPath(); break;
      // Stops collecting but keeps the path for a later fill, stroke or clip.
      case 60: inPath_ = false; break;
      // Closing the figure also lets the next line start a new one.
      case 61: if (inPath_) path_.closeSubpath(), figureOpen_ = false; break;
      case 62: PathOp(0); break;
      case 63: PathOp(2); break;
      case 64: PathOp(1); break;
      case 67:  // SelectClipPath: mode
        // The path, already in pixels, becomes a region of pixel centres and is combined with the
        // clip by the record's mode. The path is used up either way.
        if (!path_.isEmpty()) {
          QPainterPath region = path_;
          region.setFillRule(dc_.polyFill == 2 ? Qt::WindingFill : Qt::OddEvenFill);
          CombineClip(PathRegion(region), int(in.U32(0)));
        }
        inPath_ = false, path_ = QPainterPath();
        break;
      case kEMRExtSelectClipRgn: {  // count, mode, RGNDATA in reference-device pixels
        bool empty = false;
        // These rectangles are in reference-device pixels, so only device_ maps them. An empty
        // region with copy mode removes the clip entirely.
        const std::optional<TMetafileRegion> region = EMFRecordRegion(record, &empty);
        const int mode = int(in.U32(4));
        if (empty && mode == 5) dc_.clip.reset();
        else if (region) CombineClip(RegionOf(region->rects, device_), mode);
        break;
      }
      case 26: OffsetClip(QPointF(in.S32(0), in.S32(4))); break;  // OffsetClipRgn
      case kEMRFillRgn:
      case kEMRFrameRgn:
      case kEMRPaintRgn:
      case kEMRInvertRgn: {  // bounds, count, [brush, [stroke]], RGNDATA in logical units
        const std::optional<TMetafileRegion> region = EMFRecordRegion(record);
        if (!region) break;
        if (type == kEMRFrameRgn)
          FrameRegion(region->rects, QSizeF(in.S32(24), in.S32(28)), BrushOf(BrushObjectAt(in.U32(20))));
        else
          FillRegion(RegionOf(region->rects, Transform()),
                     type == kEMRFillRgn ? BrushOf(BrushObjectAt(in.U32(20))) : Brush(), type == kEMRInvertRgn);
        break;
      }
      case 30: IntersectClip(ERect(in, 0), false); break;
      case 29: IntersectClip(ERect(in, 0), true); break;
      case 83:
      case 84: {  // ExtTextOutA/W: bounds, mode, exScale, eyScale, EMRTEXT
        const size_t t = 28;
        const QPointF at(in.S32(t), in.S32(t + 4));
        // Character counts are capped at 65536.
        const std::uint32_t n = std::min<std::uint32_t>(in.U32(t + 8), 1 << 16);
        const std::uint32_t offString = in.U32(t + 12), options = in.U32(t + 16);
        const QRectF rect = ERect(in, t + 20);
        const std::uint32_t offDx = in.U32(t + 36);
        QString text;
        // Offsets count from the record start, 8 bytes before the parameters.
        for (std::uint32_t i = 0; i < n; ++i) {
          const size_t o = size_t(offString) - 8 + (type == 84 ? 2 : 1) * size_t(i);
          // A string offset inside the record header, or a character past the record, stops the
          // reading.
          if (offString < 8 || !in.Has(o, type == 84 ? 2 : 1)) break;
          text += type == 84 ? QChar(in.U16(o)) : QChar(char16_t(in.p[o]));
        }
        std::vector<double> dx;
        // One 32-bit advance is read per character, as long as the advances lie inside the record.
        for (std::uint32_t i = 0; i < std::uint32_t(text.size()) && offDx >= 8 && in.Has(size_t(offDx) - 8 + 4 * i, 4); ++i)
          dx.push_back(in.S32(size_t(offDx) - 8 + 4 * i));
        if (int(dx.size()) != text.size()) dx.clear();
        Text(at, text, dx, (options & 2) ? std::optional<QRectF>(rect) : std::nullopt, options & 4);
        break;
      }
      case 81: {  // StretchDIBits: bounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmi, cbBmi, offBits, cbBits, usage, rop, cxDest, cyDest
        // The destination size comes from the last two fields; the source has its own size fields.
        const QRectF dest(in.S32(16), in.S32(20), in.S32(64), in.S32(68));
        const QRectF src(in.S32(24), in.S32(28), in.S32(32), in.S32(36));
        EmfDIB(in, in.U32(40), in.U32(44), in.U32(48), in.U32(52), dest, src, in.U32(60), true);
        break;
      }
      case 80: {  // SetDIBitsToDevice: bounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmi, cbBmi, offBits, cbBits
        const QRectF dest(in.S32(16), in.S32(20), in.S32(32), in.S32(36));
        // The source size doubles as the destination size, and the bitmap is copied without
        // scaling.
        EmfDIB(in, in.U32(40), in.U32(44), in.U32(48), in.U32(52), dest, QRectF(in.S32(24), in.S32(28), in.S32(32), in.S32(36)), 0x00CC0020, true);
        break;
      }
      case 76:
      case 77: {  // BitBlt / StretchBlt: bounds, xDest, yDest, cxDest, cyDest, rop, xSrc, ySrc, xform(24), bk, usage, offBmi, cbBmi, offBits, cbBits [cxSrc, cySrc]
        const QRectF dest(in.S32(16), in.S32(20), in.S32(24), in.S32(28));
        const std::uint32_t rop = in.U32(32);
        // BitBlt has no source size, so it reuses the destination's size.
        const QRectF src(in.S32(36), in.S32(40), type == 77 ? in.S32(92) : in.S32(24), type == 77 ? in.S32(96) : in.S32(28));
        // With no bitmap header, the record is a raster fill without a source.
        if (in.U32(76) == 0) RopFill(dest, rop);
        else EmfDIB(in, in.U32(72), in.U32(76), in.U32(80), in.U32(84), dest, src, rop, false);
        break;
      }
      default: ++unknown;
    }
  }

  // A DIB inside an EMF record: the header and the bits at their own offsets.
  QImage DibImage(const TParamReader& in, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits, std::uint32_t cbBits) const {
    // Offsets count from the record start. A header or bits lying outside the parameters, or a
    // header under 12 bytes, yields a null image.
    if (offBmi < 8 || offBits < 8 || !in.Has(offBmi - 8, cbBmi) || !in.Has(offBits - 8, cbBits) || cbBmi < 12) return {};
    // The header and the bits are joined into one packed DIB for ReadDIB.
    std::vector<std::uint8_t> packed(in.p.begin() + (offBmi - 8), in.p.begin() + (offBmi - 8 + cbBmi));
    packed.insert(packed.end(), in.p.begin() + (offBits - 8), in.p.begin() + (offBits - 8 + cbBits));
    TPixelGraphic bitmap;
    try {
      TMemoryStream s(packed.data(), packed.size());
      bitmap.ReadDIB(s, GetLE32(packed.data()) == 12);
    } catch (const std::exception&) {
      return {};
    }
    return ToQImage(bitmap);
  }
  void EmfDIB(const TParamReader& in, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits, std::uint32_t cbBits,
              QRectF dest, QRectF src, std::uint32_t rop, bool bottomUp) {
    const QImage image = DibImage(in, offBmi, cbBmi, offBits, cbBits);
    if (image.isNull()) return;
    if (src.isEmpty()) src = QRectF(0, 0, image.width(), image.height());
    // Bottom-up sources count their top from the bottom, as in DIB.
    if (bottomUp) src.moveTop(image.height() - src.top() - src.height());
    ApplyClip();
    p_.save();
    p_.setTransform(Transform());
    if (rop == 0x008800C6) p_.setCompositionMode(QPainter::CompositionMode_Multiply);
    else if (rop == 0x00EE0086) p_.setCompositionMode(QPainter::CompositionMode_Lighten);
    else if (rop == 0x00660046) p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p_.drawImage(dest, image, src);
    Touch(p_.transform().mapRect(dest));
    p_.restore();
  }

  const TMetafile& mf_;
  QPainter& p_;
  QSize size_;
  QTransform device_;
  // Stays at 96 dpi unless an EMF header gives its device's values.
  QPointF pxPerMm_{96 / 25.4, 96 / 25.4};
  TDCState dc_;
  std::vector<TDCState> saved_;
  std::vector<TObject> objects_;
  // inPath_ is set between the begin-path and end-path records. path_ holds the collected figures
  // in image pixels, and figureOpen_ says whether line records extend the last figure.
  bool inPath_ = false;
  bool figureOpen_ = false;
  QPainterPath path_;
};

}  // namespace

void PlayMetafile(const TMetafile& metafile, TPixelGraphic& image) {
  // Nothing is drawn into an empty image or through a canvas without a painter.
  if (image.Width() <= 0 || image.Height() <= 0) return;
  TPGCanvas canvas(image);
  QPainter* painter = canvas.Painter();
  if (!painter) return;
  // Saving the painter keeps the player's clip and mode changes from outliving the call.
  painter->save();
  const QSize size(image.Width(), image.Height());
  QTransform device;
  // A WMF reaches the screen as the platform's enhanced metafile made without a
  // suggested size: its frame is the bounds of what the records draw, and that frame
  // fills the picture. A first pass measures the bounds.
  if (metafile.kind == TMetafileKind::WMF) {
    // The measuring pass draws into a 1x1 image; only the bounds it accumulates are used.
    QImage sink(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter measure(&sink);
    TPlayer first(metafile, measure, size);
    first.Play();
    measure.end();
    const QRectF drawn = first.drawn;
    // Bounds that are empty or huge leave device as the identity. Otherwise bounds from (10, 20)
    // to (110, 70) on a 200x100 image are moved to the origin and scaled by 2 on both axes.
    const auto finite = [](double v) { return std::isfinite(v) && std::abs(v) < 1e9; };
    if (drawn.width() > 0 && drawn.height() > 0 && finite(drawn.left()) && finite(drawn.top()) &&
        finite(drawn.right()) && finite(drawn.bottom()))
      device = QTransform::fromTranslate(-drawn.left(), -drawn.top()) *
               QTransform::fromScale(size.width() / drawn.width(), size.height() / drawn.height());
  }
  // For EMF, the constructor replaces device with the mapping from the header's frame.
  TPlayer player(metafile, *painter, size, device);
  player.Play();
  painter->restore();
  canvas.Flush();
}

// Installs PlayMetafile as the renderer used for metafiles.
void RegisterMetafilePlayer() { SetMetafileRenderer(&PlayMetafile); }

}  // namespace lumora
