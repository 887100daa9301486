// The device context of the metafile player: mapping, drawing, regions and clipping,
// text, bitmaps and the object table. Malformed parameters read as 0 and never reach
// past their record.
#include "imaging/metafile/metafile_dc.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"
#include "imaging/widgets/pg_draw.h"

namespace lumora::metafile {
namespace {

// The square root of the determinant's magnitude is the geometric mean of the two scales; scales
// of 2 and 8 give 4.
double ScaleOf(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }

// A weight of 0 means the default of 400. Other values are clamped to 100..900.
QFont::Weight Weight(int w) { return QFont::Weight(std::clamp(w ? w : 400, 100, 900)); }

}  // namespace

// The low byte is red, then green, then blue, and the top byte is ignored. For example, 0x00FF8000
// gives red 0, green 0x80, blue 0xFF.
QColor ColorRef(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

TFontObj ReadLogFont(const TParamReader& in, std::size_t offset, TLogFontLayout layout) {
  const bool wide = layout == TLogFontLayout::Emf32;
  const std::size_t fieldBytes = wide ? 4 : 2;
  // The fields are 4 bytes each in the EMF layout and 2 bytes otherwise. Field 3 is skipped and
  // the weight is field 4.
  const auto field = [&](int i) {
    const std::size_t at = offset + fieldBytes * std::size_t(i);
    return wide ? int(in.S32(at)) : int(in.S16(at));
  };
  // A flag byte past the end of the data reads as false.
  const auto flag = [&](std::size_t at) { return in.Has(at, 1) && in.p[at]; };
  TFontObj f;
  f.height = field(0);
  f.width = field(1);
  f.escapement = field(2);
  f.weight = field(4);
  // The three flag bytes follow the fifth field. The face name starts 8 bytes later, so in the EMF
  // layout with offset 4, the flags sit at 24 and the face at 32.
  const std::size_t flags = offset + 5 * fieldBytes;
  f.italic = flag(flags);
  f.underline = flag(flags + 1);
  f.strikeOut = flag(flags + 2);
  const std::size_t face = flags + 8, charBytes = wide ? 2 : 1;
  // The face is at most 32 characters and stops at a NUL or at the end of the data.
  for (std::size_t i = 0; i < 32; ++i) {
    const std::size_t at = face + charBytes * i;
    if (!in.Has(at, charBytes)) break;
    const char16_t c = wide ? char16_t(in.U16(at)) : char16_t(in.p[at]);
    if (c == 0) break;
    f.face += QChar(c);
  }
  return f;
}

TMetafileDC::TMetafileDC(const TMetafile& mf, QPainter& painter, QSize size, const QTransform& device, QSize screen)
    : mf_(mf), p_(painter), size_(size), screen_(screen.isEmpty() ? size : screen), device_(device) {
  // A negative object count from the header gives an empty table.
  objects_.resize(size_t(std::max(mf.objectCount, 0)));
  if (mf.kind == TMetafileKind::EMF) {
    // For an EMF, the constructor's `device` is replaced by the frame mapping that SetUpEMFDevice
    // computes.
    SetUpEMFDevice();
  } else {  // a WMF starts with the placeable header's box as its window, the screen as its viewport
    state.windowOrg = QPointF(mf.box.left, mf.box.top);
    state.windowExt = QPointF(mf.box.Width(), mf.box.Height());
    state.viewportExt = QPointF(screen_.width(), screen_.height());
  }
  // Antialiasing is off so that fills and region pixels keep hard edges.
  p_.setRenderHint(QPainter::Antialiasing, false);
}

// ---- Mapping ----

void TMetafileDC::SetUpEMFDevice() {
  // The frame (0.01 mm) in reference-device pixels is what the picture shows.
  const double pxPerMmX =
      mf_.deviceMmX > 0 && mf_.devicePixelsX > 0 ? double(mf_.devicePixelsX) / mf_.deviceMmX : 96 / 25.4;
  const double pxPerMmY =
      mf_.deviceMmY > 0 && mf_.devicePixelsY > 0 ? double(mf_.devicePixelsY) / mf_.deviceMmY : 96 / 25.4;
  // The box is in 0.01 mm, so each edge is multiplied by pixels per mm and divided by 100. At the
  // default 96/25.4 px/mm, a 21000 box width is about 793.7 px.
  QRectF frame(mf_.box.left * pxPerMmX / 100, mf_.box.top * pxPerMmY / 100, mf_.box.Width() * pxPerMmX / 100,
               mf_.box.Height() * pxPerMmY / 100);
  // An empty frame falls back to the bounds, whose edges are inclusive (hence +1), and then to the
  // output size.
  if (frame.width() <= 0 || frame.height() <= 0)
    frame = QRectF(mf_.bounds.left, mf_.bounds.top, mf_.bounds.Width() + 1, mf_.bounds.Height() + 1);
  if (frame.width() <= 0 || frame.height() <= 0) frame = QRectF(0, 0, size_.width(), size_.height());
  // The frame's top-left corner goes to the origin and the frame is scaled onto the whole output
  // size.
  device_ = QTransform::fromTranslate(-frame.left(), -frame.top()) *
            QTransform::fromScale(size_.width() / frame.width(), size_.height() / frame.height());
  pxPerMm_ = QPointF(pxPerMmX, pxPerMmY);
}

QTransform TMetafileDC::Transform() const {
  const TDCState& s = state;
  if (mf_.kind == TMetafileKind::WMF) {
    // The window maps onto the viewport in the scaled modes and onto the whole screen
    // picture in the others; the viewport's origin moves the picture in all of them.
    QRectF window(s.windowOrg, QSizeF(s.windowExt.x(), s.windowExt.y()));
    // A zero window extent would divide by zero, so the screen size is used as the window instead.
    if (window.width() == 0 || window.height() == 0) window = QRectF(0, 0, screen_.width(), screen_.height());
    const bool scaled = s.mapMode == kMapIsotropic || s.mapMode == kMapAnisotropic;
    double sx = (scaled ? s.viewportExt.x() : screen_.width()) / window.width();
    double sy = (scaled ? s.viewportExt.y() : screen_.height()) / window.height();
    if (s.mapMode == kMapIsotropic) {  // the smaller scale on both axes
      const double m = std::min(std::abs(sx), std::abs(sy));
      // The smaller magnitude is taken and each axis keeps its sign; sx 2 and sy -3 become 2 and
      // -2.
      sx = std::copysign(m, sx), sy = std::copysign(m, sy);
    }
    // The window origin is removed first, then the scale is applied, then the viewport origin is
    // added, and the device mapping comes last.
    return QTransform::fromTranslate(-window.left(), -window.top()) * QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y()) * device_;
  }
  QTransform page;
  // Fixed modes give units per mm and flip y so that it points up. LoMetric has 10 units per mm
  // and LoEnglish about 3.937 (0.01 inch).
  const auto fixed = [&](double unitsPerMm, bool flip) {
    return QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) *
           QTransform::fromScale(pxPerMm_.x() / unitsPerMm, (flip ? -1 : 1) * pxPerMm_.y() / unitsPerMm) *
           QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
  };
  switch (s.mapMode) {
    case kMapLoMetric: page = fixed(10, true); break;
    case kMapHiMetric: page = fixed(100, true); break;
    case kMapLoEnglish: page = fixed(1 / 0.254, true); break;
    case kMapHiEnglish: page = fixed(1 / 0.0254, true); break;
    case kMapTwips: page = fixed(1 / 0.01764, true); break;
    case kMapIsotropic:
    case kMapAnisotropic: {
      // A zero window extent is treated as 1 to avoid dividing by zero.
      const double wx = s.windowExt.x() ? s.windowExt.x() : 1, wy = s.windowExt.y() ? s.windowExt.y() : 1;
      double sx = s.viewportExt.x() / wx, sy = s.viewportExt.y() / wy;
      if (s.mapMode == kMapIsotropic) {  // the smaller scale on both axes
        const double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx), sy = std::copysign(m, sy);
      }
      page = QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) * QTransform::fromScale(sx, sy) *
             QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
      break;
    }
    // Any other mode maps one logical unit to one unit and only shifts the origins.
    default: page = QTransform::fromTranslate(s.viewportOrg.x() - s.windowOrg.x(), s.viewportOrg.y() - s.windowOrg.y());
  }
  // The world transform applies first, then the page mapping, then the device mapping.
  return s.world * page * device_;
}

// ---- Drawing ----

QPen TMetafileDC::Pen(const QTransform& t) const {
  const TPenObj& pen = state.pen;
  const int style = pen.style & kPenStyleMask;
  if (style == kPenNull) return Qt::NoPen;
  // The width scales with the transform and never falls below 1 px. Width 3 at scale 2 gives 6,
  // and width 0 gives 1.
  const double w = std::max(1.0, pen.width * ScaleOf(t));
  QPen q(pen.color, w);
  static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
  // Only the five styles before kPenNull index the table, and any higher style keeps QPen's solid
  // line.
  if (style < kPenNull) q.setStyle(kStyles[style]);  // kPenSolid to kPenDashDotDot
  q.setCapStyle(Qt::FlatCap);
  q.setJoinStyle(Qt::MiterJoin);
  return q;
}

QBrush TMetafileDC::BrushOf(const TBrushObj& b) const {
  switch (b.style) {
    case kBrushNull: return Qt::NoBrush;
    case kBrushHatched: {
      static const Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                              Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      // The hatch index is clamped, so an out-of-range value cannot read past the table.
      return QBrush(b.color, kHatch[std::clamp(b.hatch, 0, 5)]);
    }
    case kBrushPattern:
    case kBrushDibPattern:
    // A pattern brush without a decoded image falls back to a solid brush of its colour.
    case kBrushDibPatternPt: return b.pattern.isNull() ? QBrush(b.color) : QBrush(b.pattern);
    default: return QBrush(b.color);
  }
}

void TMetafileDC::SetMix() {
  // Only these mix modes need a Qt raster operation. Black, white and not-copy-pen are handled by
  // recolouring in Mixed, and all others draw normally.
  switch (state.rop2) {
    case kMixNot: p_.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case kMixXorPen: p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case kMixMaskPen: p_.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case kMixNotXorPen: p_.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    case kMixMergePen: p_.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    default: p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

QBrush TMetafileDC::Mixed(const QBrush& brush) const {
  if (brush.style() == Qt::NoBrush) return brush;
  if (state.rop2 == kMixBlack) return QBrush(Qt::black);
  if (state.rop2 == kMixWhite) return QBrush(Qt::white);
  // Not-copy-pen inverts the brush colour, except for texture brushes, whose image keeps its
  // colours.
  if (state.rop2 == kMixNotCopyPen && brush.style() != Qt::TexturePattern) {
    QBrush inverse = brush;
    const QColor c = brush.color();
    inverse.setColor(QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()));
    return inverse;
  }
  return brush;
}

QPen TMetafileDC::Mixed(QPen pen) const {
  // A pen's brush is recoloured by the same rules as a fill brush, and the null pen is left alone.
  if (pen.style() != Qt::NoPen) pen.setBrush(Mixed(pen.brush()));
  return pen;
}

void TMetafileDC::DrawPath(const QPainterPath& path, bool fill, bool stroke) {
  // Nothing is drawn unless Mixes() is true. The save and restore keep SetMix's composition mode
  // from leaking into later drawing.
  if (!Mixes()) return;
  p_.save();
  SetMix();
  DrawPathMixed(path, fill, stroke);
  p_.restore();
}

void TMetafileDC::DrawPathMixed(const QPainterPath& path, bool fill, bool stroke) {
  const QTransform t = Transform();
  // The path is mapped to device coordinates here, so callers pass logical coordinates.
  QPainterPath device = t.map(path);
  device.setFillRule(state.polyFill == kFillWinding ? Qt::WindingFill : Qt::OddEvenFill);
  ApplyClip();
  if (fill) {
    const QBrush brush = Brush();
    if (brush.style() != Qt::NoBrush) {
      // A hatched brush over an opaque background paints the background colour first, so the gaps
      // between hatch lines are filled.
      if (brush.style() >= Qt::HorPattern && brush.style() <= Qt::DiagCrossPattern && state.bkMode == kBackgroundOpaque)
        p_.fillPath(device, Mixed(QBrush(state.bkColor)));
      p_.fillPath(device, Mixed(brush));
      Touch(device.boundingRect());
    }
  }
  if (stroke) {
    const QPen pen = Mixed(Pen(t));
    p_.strokePath(device, pen);
    if (pen.style() != Qt::NoPen) {
      // The touched area grows by half the pen width, because a stroke extends that far past the
      // outline.
      const double half = pen.widthF() / 2;
      Touch(device.boundingRect().adjusted(-half, -half, half, half));
    }
  }
}

void TMetafileDC::ApplyClip() {
  // Without a stored clip, clipping is switched off, so a clip from an earlier call does not
  // persist.
  if (state.clip) p_.setClipRegion(*state.clip);
  else p_.setClipping(false);
}

QPainterPath TMetafileDC::ArcPath(QRectF box, QPointF start, QPointF end, int kind) const {
  const QPointF c = box.center();
  const auto angle = [&](QPointF p) {
    // Each angle is measured on the box squashed to a circle, with y negated for counter-clockwise
    // degrees. In a 100×50 box centred at the origin, (50,0) gives 0 and (0,-25) gives 90.
    return std::atan2(-(p.y() - c.y()) * box.width(), (p.x() - c.x()) * box.height()) * 180 / M_PI;
  };
  const double a0 = angle(start);
  double sweep = angle(end) - a0;
  // The sweep always runs counter-clockwise and is positive. Equal start and end points give a
  // full 360-degree ellipse.
  if (sweep <= 0) sweep += 360;
  QPainterPath path;
  if (kind == 2) {
    // A pie starts at the centre, so closing it draws both radii.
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

// ---- Regions and clipping ----

// The pixels whose centres `polygon` (image coordinates) covers, within the picture.
QRegion TMetafileDC::PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule) const {
  const QRectF box = polygon.boundingRect();
  // An empty box, or a polygon that misses the picture entirely, gives an empty region without
  // rounding anything.
  if (!(box.width() > 0 && box.height() > 0) || !box.intersects(QRectF(0, 0, size_.width(), size_.height()))) return {};
  QPolygonF inside;
  inside.reserve(polygon.size());
  for (const QPointF& q : polygon)  // far points are brought in so that rounding cannot overflow
    inside << QPointF(std::clamp(q.x(), -1.0 * size_.width(), 2.0 * size_.width()),
                      std::clamp(q.y(), -1.0 * size_.height(), 2.0 * size_.height()));
  // Rounding to integer points happens here, and intersecting with Whole() keeps the region inside
  // the picture.
  return QRegion(inside.toPolygon(), rule) & Whole();
}

QRegion TMetafileDC::PathRegion(const QPainterPath& path) const {
  // Curves are flattened to a polygon, and the path's own fill rule is kept.
  return PolygonRegion(path.toFillPolygon(), path.fillRule());
}

// The rectangles are joined pairwise so that many of them cost n log n.
QRegion TMetafileDC::RegionOf(const std::vector<TMetafileBox>& rects, const QTransform& t) const {
  std::vector<QRegion> parts;
  parts.reserve(rects.size());
  for (const TMetafileBox& r : rects) {
    QRegion part = PolygonRegion(t.map(QPolygonF(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)))));
    if (!part.isEmpty()) parts.push_back(std::move(part));
  }
  // Each pass halves the list; five parts become 3, then 2, then 1.
  while (parts.size() > 1) {
    for (size_t i = 0; i + 1 < parts.size(); i += 2) parts[i / 2] = parts[i] | parts[i + 1];
    // With an odd count, the last part is carried into the next pass unchanged.
    if (parts.size() % 2) parts[parts.size() / 2] = parts.back();
    parts.resize((parts.size() + 1) / 2);
  }
  return parts.empty() ? QRegion() : parts.front();
}

void TMetafileDC::IntersectClip(const QRectF& logical, bool exclude) {
  // An excluded rectangle is removed from the clip, and any other rectangle is intersected with
  // it.
  CombineClip(PolygonRegion(Transform().map(QPolygonF(logical))), exclude ? kClipDiff : kClipAnd);
}

void TMetafileDC::CombineClip(const QRegion& region, int mode) {
  // No clip stands for the whole picture, so And, Diff and Xor all act on something.
  const QRegion current = state.clip ? *state.clip : Whole();
  switch (mode) {
    case kClipAnd: state.clip = current & region; break;
    case kClipOr: state.clip = current | region; break;
    case kClipXor: state.clip = current ^ region; break;
    case kClipDiff: state.clip = current - region; break;
    case kClipCopy: state.clip = region; break;
    // Unknown modes leave the clip unchanged.
    default: break;
  }
}

void TMetafileDC::OffsetClip(QPointF logical) {
  if (!state.clip) return;
  const QTransform t = Transform();
  // The offset is converted to device pixels as the difference of two mapped points, so the
  // translation part of the transform cancels out.
  const QPointF shift = t.map(logical) - t.map(QPointF(0, 0));
  // Clamping to twice the picture size keeps the rounding in int range, and the shifted clip is
  // trimmed back to the picture.
  const auto pixels = [](double v, int side) { return int(std::lround(std::clamp(v, -2.0 * side, 2.0 * side))); };
  state.clip = state.clip->translated(pixels(shift.x(), size_.width()), pixels(shift.y(), size_.height())) & Whole();
}

void TMetafileDC::FillRegion(const QRegion& region, const QBrush& brush, bool invert) {
  // Inverting ignores the brush, so a null brush stops only a plain fill.
  if (region.isEmpty() || (!invert && brush.style() == Qt::NoBrush)) return;
  ApplyClip();
  p_.save();
  if (invert) p_.setCompositionMode(QPainter::RasterOp_NotDestination);
  for (const QRect& r : region) p_.fillRect(r, invert ? QBrush(Qt::black) : brush);
  p_.restore();
  Touch(region.boundingRect());
}

void TMetafileDC::FrameRegion(const std::vector<TMetafileBox>& rects, QSizeF stroke, const QBrush& brush) {
  const QTransform t = Transform();
  const QRegion outer = RegionOf(rects, t);
  // The stroke size is mapped to pixels and clamped to at least 1 and at most the picture size on
  // each axis.
  const QPointF d = t.map(QPointF(stroke.width(), stroke.height())) - t.map(QPointF(0, 0));
  const int dx = std::clamp(int(std::lround(std::abs(d.x()))), 1, size_.width());
  const int dy = std::clamp(int(std::lround(std::abs(d.y()))), 1, size_.height());
  // Only pixels that stay inside after shifting by dx and dy in all four directions count as
  // inner, so `outer - inner` is a band of about that width.
  const QRegion inner =
      outer & outer.translated(dx, 0) & outer.translated(-dx, 0) & outer.translated(0, dy) & outer.translated(0, -dy);
  FillRegion(outer - inner, brush);
}

// ---- Text ----

void TMetafileDC::Text(QPointF at, const QString& text, const std::vector<double>& dx, std::optional<QRectF> opaqueRect,
                       bool clipToRect) {
  if (text.isEmpty()) return;
  const QTransform t = Transform();
  const bool updateCP = state.textAlign & kAlignUpdatePosition;
  // With the update flag set, the record's point is ignored and the text starts at the current
  // position.
  if (updateCP) at = state.position;
  const double scaleY = std::sqrt(t.m12() * t.m12() + t.m22() * t.m22());
  const double scaleX = std::sqrt(t.m11() * t.m11() + t.m21() * t.m21());
  // The font is sized with scale factors taken from the transform's matrix, and the same factors
  // scale the dx advances.
  const QFont font = Font(scaleX, scaleY);
  p_.setFont(font);
  const QFontMetricsF fm(font);
  double width = 0;
  // With advances, the width is their sum in device pixels. Otherwise the font measures the
  // string.
  if (!dx.empty()) {
    for (double d : dx) width += d * scaleX;
  } else {
    width = fm.horizontalAdvance(text);
  }
  ApplyClip();
  if (opaqueRect) {
    const QPolygonF poly = t.map(QPolygonF(*opaqueRect));
    p_.setPen(Qt::NoPen);
    p_.setBrush(state.bkColor);
    p_.drawPolygon(poly);
    Touch(poly.boundingRect());
    // This rectangle clip stays on the painter until the next ApplyClip replaces it.
    if (clipToRect) p_.setClipRect(poly.boundingRect(), Qt::IntersectClip);
  }
  const QPointF origin = t.map(at);
  p_.save();
  p_.translate(origin);
  // Escapement is in tenths of a degree. It is negated for Qt's clockwise rotation, and the sign
  // flips again when the transform flips y.
  if (state.font.escapement) p_.rotate(-state.font.escapement / 10.0 * (t.m22() < 0 ? -1 : 1));
  double x = 0, y = 0;
  const int h = state.textAlign & kAlignHorizontalMask, v = state.textAlign & kAlignVerticalMask;
  // Alignment moves the start relative to the reference point; a centred text 80 px wide starts at
  // x = -40.
  if (h == kAlignCenter) x = -width / 2;
  else if (h == kAlignRight) x = -width;
  // For top alignment the baseline moves down by the ascent, and for bottom alignment it moves up
  // by the descent. Otherwise the point is the baseline.
  if (v == kAlignTop) y = fm.ascent();
  else if (v == kAlignBottom) y = -fm.descent();
  // An opaque background fills the text box only when no opaque rectangle was already painted.
  if (state.bkMode == kBackgroundOpaque && !opaqueRect)
    p_.fillRect(QRectF(x, y - fm.ascent(), width, fm.height()), state.bkColor);
  Touch(p_.transform().mapRect(QRectF(x, y - fm.ascent(), width, fm.height())));
  p_.setPen(state.textColor);
  if (dx.empty()) {
    p_.drawText(QPointF(x, y), text);
  } else {
    for (int i = 0; i < text.size(); ++i) {
      p_.drawText(QPointF(x, y), QString(text[i]));
      // Each character advances by its own scaled dx, and the font's advance is used past the end
      // of dx.
      x += i < int(dx.size()) ? dx[size_t(i)] * scaleX : fm.horizontalAdvance(text[i]);
    }
  }
  p_.restore();
  // The position advances in logical units: a device width of 120 at scaleX 2 moves it by 60.
  if (updateCP && scaleX > 0) state.position = at + QPointF(width / scaleX, 0);
}

// The selected font at the picture's scale. A negative height is the characters' em
// height, a positive one the cell's (ascent and descent); a width is the average
// character width, taken by stretching the face.
QFont TMetafileDC::Font(double scaleX, double scaleY) const {
  const TFontObj& f = state.font;
  // An empty face falls back to "Sans", and a zero height falls back to 12.
  QFont font(f.face.isEmpty() ? QStringLiteral("Sans") : f.face);
  font.setWeight(Weight(f.weight));
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeOut);
  // Pixel sizes are kept within 1..4096 before rounding.
  const auto pixels = [](double px) { return int(std::lround(std::clamp(px, 1.0, 4096.0))); };
  // A height of -20 at scaleY 1.5 gives 30 px.
  const double px = std::abs(f.height ? f.height : 12) * scaleY;
  font.setPixelSize(pixels(px));
  if (f.height > 0) {
    const QFontMetricsF cell(font);
    // A positive height sets the cell size, so the size is rescaled until ascent plus descent
    // reaches it. If a 30 px font measures 36, the new size is 30·30/36 = 25.
    if (cell.ascent() + cell.descent() > 0)
      font.setPixelSize(pixels(px * font.pixelSize() / (cell.ascent() + cell.descent())));
  }
  if (f.width != 0) {
    const double average = QFontMetricsF(font).averageCharWidth();
    // The stretch is the wanted average width over the measured one, as a percentage; width 10 at
    // scale 1 against an average of 8 gives 125.
    if (average > 0) font.setStretch(std::clamp(int(std::lround(100 * std::abs(f.width) * scaleX / average)), 1, 4000));
  }
  return font;
}

// ---- Bitmaps ----

QImage TMetafileDC::PackedDIBImage(std::span<const std::uint8_t> dib, bool coreHeaderByItsSize) {
  TPixelGraphic bitmap;
  try {
    TMemoryStream stream(dib.data(), dib.size());
    // A header whose first dword is 12 is passed on as the core header form, but only when the
    // caller asks for this test.
    bitmap.ReadDIB(stream, coreHeaderByItsSize && dib.size() >= 4 && GetLE32(dib.data()) == 12);
  } catch (const std::exception&) {
    // A DIB that fails to read gives a null image, which DrawDIBImage then skips.
    return {};
  }
  return ToQImage(bitmap);
}

void TMetafileDC::DrawDIBImage(const QImage& image, QRectF dest, QRectF src, std::uint32_t rop, bool srcIsBottomUp) {
  if (image.isNull()) return;
  // An empty source rectangle means the whole image.
  if (src.isEmpty()) src = QRectF(0, 0, image.width(), image.height());
  // DIB rows run bottom-up, so the source rectangle is flipped. In an image 100 rows high, a
  // source with top 10 and height 20 gets top 70.
  if (srcIsBottomUp) src.moveTop(image.height() - src.top() - src.height());
  const QTransform t = Transform();
  ApplyClip();
  p_.save();
  // The painter takes the logical transform, so `dest` is given in logical coordinates.
  p_.setTransform(t);
  switch (rop) {
    case 0x008800C6: p_.setCompositionMode(QPainter::CompositionMode_Multiply); break;       // SRCAND
    case 0x00EE0086: p_.setCompositionMode(QPainter::CompositionMode_Lighten); break;        // SRCPAINT
    case 0x00660046: p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;  // SRCINVERT
    default: break;
  }
  p_.drawImage(dest, image, src);
  Touch(p_.transform().mapRect(dest));
  p_.restore();
}

void TMetafileDC::RopFill(QRectF dest, std::uint32_t rop) {
  const QPolygonF poly = Transform().map(QPolygonF(dest));
  ApplyClip();
  QPainterPath path;
  path.addPolygon(poly);
  p_.save();
  switch (rop) {
    case 0x00000042: p_.fillPath(path, Qt::black); break;  // BLACKNESS
    case 0x00FF0062: p_.fillPath(path, Qt::white); break;  // WHITENESS
    case 0x00F00021: p_.fillPath(path, Brush()); break;    // PATCOPY
    case 0x00550009:                                       // DSTINVERT
      p_.setCompositionMode(QPainter::RasterOp_NotDestination);
      p_.fillPath(path, Qt::black);
      break;
    case 0x005A0049:  // PATINVERT
      p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p_.fillPath(path, Brush());
      break;
    // A raster operation not listed here draws nothing and touches nothing.
    default: p_.restore(); return;
  }
  p_.restore();
  Touch(poly.boundingRect());
}

// ---- Objects ----

void TMetafileDC::AddObject(TObject obj) {
  // The object goes into the lowest free slot. When no slot is free it is dropped.
  for (auto& slot : objects_) {
    if (std::holds_alternative<std::monostate>(slot)) {
      slot = std::move(obj);
      return;
    }
  }
}

void TMetafileDC::SetObject(std::uint32_t index, TObject obj) {
  // An index outside the table is ignored.
  if (index < objects_.size()) objects_[index] = std::move(obj);
}

void TMetafileDC::Select(std::uint32_t index) {
  // The stock flag is honoured only in an EMF. In a WMF every index refers to the table.
  if (mf_.kind == TMetafileKind::EMF && (index & kStockObjectFlag)) return SelectStock(index & ~kStockObjectFlag);
  if (index >= objects_.size()) return;
  const TObject& o = objects_[index];
  // Only pens, brushes and fonts change the state, so selecting a region or an empty slot does
  // nothing.
  if (auto* pen = std::get_if<TPenObj>(&o)) state.pen = *pen;
  if (auto* brush = std::get_if<TBrushObj>(&o)) state.brush = *brush;
  if (auto* font = std::get_if<TFontObj>(&o)) state.font = *font;
}

namespace {

// The stock brushes from white to black; the null brush for any other index.
TBrushObj StockBrush(std::uint32_t n) {
  static const int kGray[] = {255, 192, 128, 64, 0};
  // Stock numbers up to kStockBlackBrush index the grey table, so 2 gives grey 128. Anything
  // higher gives the null brush.
  if (n <= kStockBlackBrush) return TBrushObj{kBrushSolid, QColor(kGray[n], kGray[n], kGray[n]), 0, {}};
  return TBrushObj{kBrushNull, Qt::white, 0, {}};
}

}  // namespace

void TMetafileDC::SelectStock(std::uint32_t n) {
  if (n <= kStockNullBrush) state.brush = StockBrush(n);
  else if (n == kStockWhitePen) state.pen = TPenObj{kPenSolid, 0, Qt::white};
  else if (n == kStockBlackPen) state.pen = TPenObj{kPenSolid, 0, Qt::black};
  else if (n == kStockNullPen) state.pen = TPenObj{kPenNull, 0, Qt::black};
  else if (n >= kStockFirstFont && n <= kStockLastFont) state.font = TFontObj{};
}

void TMetafileDC::Delete(std::uint32_t index) {
  // An emptied slot becomes free again for AddObject.
  if (index < objects_.size()) objects_[index] = std::monostate{};
}

const std::vector<TMetafileBox>* TMetafileDC::RegionAt(std::uint32_t index) const {
  if (index >= objects_.size()) return nullptr;
  const auto* region = std::get_if<TRegionObj>(&objects_[index]);
  // A slot that holds anything but a region gives null.
  return region ? &region->rects : nullptr;
}

TBrushObj TMetafileDC::BrushObjectAt(std::uint32_t index) const {
  if (mf_.kind == TMetafileKind::EMF && (index & kStockObjectFlag)) return StockBrush(index & ~kStockObjectFlag);
  if (index < objects_.size())
    if (const auto* brush = std::get_if<TBrushObj>(&objects_[index])) return *brush;
  // An index outside the table, or a slot without a brush, yields the null brush.
  return StockBrush(kStockNullBrush);
}

void TMetafileDC::SaveDC() {
  // Saves beyond MaxSaveDepth are ignored, so a later relative restore lands on an earlier state.
  if (int(saved_.size()) < TMetafileLimits::MaxSaveDepth) saved_.push_back(state);
}

void TMetafileDC::RestoreDC(int n) {
  // A negative n counts back from the newest state, and a positive n is a 1-based position. With 3
  // saved, -1 restores saved_[2] and 1 restores saved_[0]. Either way the restored state and
  // everything after it are dropped, and 0 does nothing.
  int target = n < 0 ? int(saved_.size()) + n : n - 1;
  if (target < 0 || target >= int(saved_.size())) return;
  state = saved_[size_t(target)];
  saved_.resize(size_t(target));
}

}  // namespace lumora::metafile
