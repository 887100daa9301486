// The EMF record dictionary of the player.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/metafile/metafile_records.h"

namespace lumora::metafile {
namespace {

// Reads left, top, right and bottom as four signed 32-bit values at `o`. normalized() swaps
// reversed edges, so (10,20,0,5) becomes the rectangle from (0,5) to (10,20).
QRectF ERect(const TParamReader& in, size_t o) {
  return QRectF(QPointF(in.S32(o), in.S32(o + 4)), QPointF(in.S32(o + 8), in.S32(o + 12))).normalized();
}
// A 16-bit point takes 4 bytes and a 32-bit point takes 8. The count is capped by MaxPoints and by
// the bytes left after `o`; with 100 bytes left and 16-bit points, at most 25 points are read.
QPolygonF EPoints(const TParamReader& in, size_t o, std::uint32_t count, bool small) {
  const size_t step = small ? 4 : 8;
  size_t n = std::min<size_t>(count, TMetafileLimits::MaxPoints);
  n = std::min(n, (in.p.size() > o ? in.p.size() - o : 0) / step);
  QPolygonF poly;
  poly.reserve(qsizetype(n));
  for (size_t i = 0; i < n; ++i)
    poly << (small ? QPointF(in.S16(o + 4 * i), in.S16(o + 4 * i + 2))
                   : QPointF(in.S32(o + 8 * i), in.S32(o + 8 * i + 4)));
  return poly;
}

// A DIB inside an EMF record: the header and the bits at their own offsets, which count
// from the record's start, 8 bytes before the parameters.
QImage DibImage(const TParamReader& in, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits,
                std::uint32_t cbBits) {
  // Offsets below 8 would point into the record header, and a header shorter than 12 bytes is
  // smaller than the core header PackedDIBImage recognises. In either case, or when a range lies
  // outside the parameters, the result is a null image.
  if (offBmi < 8 || offBits < 8 || !in.Has(offBmi - 8, cbBmi) || !in.Has(offBits - 8, cbBits) || cbBmi < 12) return {};
  // The header and the bits are joined into one contiguous packed DIB, the layout that
  // PackedDIBImage reads.
  std::vector<std::uint8_t> packed(in.p.begin() + (offBmi - 8), in.p.begin() + (offBmi - 8 + cbBmi));
  packed.insert(packed.end(), in.p.begin() + (offBits - 8), in.p.begin() + (offBits - 8 + cbBits));
  return TMetafileDC::PackedDIBImage(packed, true);
}

bool IsBezier(std::uint32_t type) {
  return type == kEMRPolyBezier || type == kEMRPolyBezierTo || type == kEMRPolyBezier16 || type == kEMRPolyBezierTo16;
}

}  // namespace

void TEMFRecordPlayer::Poly(const QPolygonF& poly, std::uint32_t type, bool toCurrent) {
  // Inside a path bracket, only the ...To records continue the open figure. All other poly records
  // build a separate subpath below.
  if (inPath_ && toCurrent) return ContinueFigure(poly, type == kEMRPolyBezierTo || type == kEMRPolyBezierTo16);
  QPainterPath local;
  QPolygonF pts = poly;
  // A ...To record starts from the current position, so three points in the record make a
  // four-point path.
  if (toCurrent) pts.prepend(dc_.state.position);
  if (pts.isEmpty()) return;
  local.moveTo(pts[0]);
  if (IsBezier(type)) {
    // After the start point, each triple of points forms one cubic, and one or two leftover points
    // are dropped. For example, 7 points give two cubics.
    for (qsizetype i = 1; i + 2 < pts.size(); i += 3) local.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
  } else {
    for (qsizetype i = 1; i < pts.size(); ++i) local.lineTo(pts[i]);
  }
  // Only the ...To records move the current position, and it moves to their last point.
  if (toCurrent) dc_.state.position = pts.last();
  const bool polygon = type == kEMRPolygon || type == kEMRPolygon16;
  if (polygon) local.closeSubpath();
  // Only polygons are filled. Polylines and Béziers are stroked only.
  Emit(local, polygon, true);
}

// Inside a path bracket, LineTo and the ...To records continue the open figure from the
// current position (in picture coordinates), so a closed outline fills as one.
void TEMFRecordPlayer::ContinueFigure(const QPolygonF& poly, bool bezier) {
  if (poly.isEmpty()) return;
  const QTransform t = dc_.Transform();
  // A new figure starts at the current position. Each point is mapped with the transform in force
  // now, so `path_` holds device coordinates that later mapping changes do not affect.
  if (!figureOpen_) path_.moveTo(t.map(dc_.state.position));
  figureOpen_ = true;
  if (bezier) {
    // The triples start at index 0 because the figure's current point is the start of the first
    // cubic.
    for (qsizetype i = 0; i + 2 < poly.size(); i += 3)
      path_.cubicTo(t.map(poly[i]), t.map(poly[i + 1]), t.map(poly[i + 2]));
  } else {
    for (const QPointF& q : poly) path_.lineTo(t.map(q));
  }
  // The current position stays in logical coordinates, as every other record expects.
  dc_.state.position = poly.last();
}

// Inside a path bracket the figure is collected; otherwise drawn.
void TEMFRecordPlayer::Emit(const QPainterPath& local, bool fill, bool stroke) {
  if (inPath_) {
    // Mapped now with the current transform, so PathOp can draw `path_` without mapping it again.
    path_.addPath(dc_.Transform().map(local));
    return;
  }
  dc_.DrawPath(local, fill, stroke);
}

void TEMFRecordPlayer::PolyPoly(const TParamReader& in, std::uint32_t type) {
  const bool small = type == kEMRPolyPolyline16 || type == kEMRPolyPolygon16;
  const bool closed = type == kEMRPolyPolygon || type == kEMRPolyPolygon16;
  // The record holds 16 bytes of bounds, the polygon count at 16, a per-polygon count array at 24,
  // and then the points. The dword at 20 is not read.
  const std::uint32_t polys = std::min<std::uint32_t>(in.U32(16), TMetafileLimits::MaxPoints);
  if (!in.Has(24, size_t(polys) * 4)) return;
  // The points follow the count array; with 2 polygons they start at 24 + 8 = 32.
  size_t o = 24 + 4 * size_t(polys);
  QPainterPath local;
  for (std::uint32_t i = 0; i < polys; ++i) {
    const std::uint32_t n = in.U32(24 + 4 * size_t(i));
    const QPolygonF poly = EPoints(in, o, n, small);
    // Each polygon's offset depends on the ones before it, so the first empty polygon (a zero
    // count or no data left) ends the record.
    if (poly.isEmpty()) break;
    local.addPolygon(poly);
    if (closed) local.closeSubpath();
    // The offset advances by the points actually read, so a capped polygon stays aligned with the
    // data that was read.
    o += size_t(poly.size()) * (small ? 4 : 8);
  }
  Emit(local, closed, true);
}

void TEMFRecordPlayer::PathOp(int op) {  // 0 fill, 1 stroke, 2 both
  // The fill or stroke also ends the bracket. `path_` is already in device coordinates and is
  // drawn without Transform().
  inPath_ = false;
  QPainterPath device = path_;
  device.setFillRule(dc_.state.polyFill == kFillWinding ? Qt::WindingFill : Qt::OddEvenFill);
  dc_.ApplyClip();
  if (dc_.Mixes()) {
    QPainter& p = dc_.Painter();
    p.save();
    dc_.SetMix();
    // Op 1 (stroke only) never fills, and a null brush is skipped. Otherwise the brush passes
    // through Mixed for the current mix mode.
    if (op != 1 && dc_.Brush().style() != Qt::NoBrush)
      p.fillPath(device, dc_.Mixed(dc_.Brush())), dc_.Touch(device.boundingRect());
    if (op != 0) p.strokePath(device, dc_.Mixed(dc_.Pen(dc_.Transform()))), dc_.Touch(device.boundingRect());
    p.restore();
  }
  // The path is cleared even when Mixes() is false and nothing was drawn.
  path_ = QPainterPath();
}

void TEMFRecordPlayer::Play(const TMetafileRecord& record) {
  // Offsets into `in` count from the parameters, which start 8 bytes after the record's start.
  const TParamReader in{record.params};
  TDCState& s = dc_.state;
  const std::uint32_t type = record.type;
  switch (type) {
    case kEMRHeader:
    case kEMREOF:
    case kEMRGdiComment: break;
    case kEMRSetMapMode: s.mapMode = int(in.U32(0)); break;
    case kEMRSetWindowExtEx: s.windowExt = QPointF(in.S32(0), in.S32(4)); break;
    case kEMRSetWindowOrgEx: s.windowOrg = QPointF(in.S32(0), in.S32(4)); break;
    case kEMRSetViewportExtEx: s.viewportExt = QPointF(in.S32(0), in.S32(4)); break;
    case kEMRSetViewportOrgEx: s.viewportOrg = QPointF(in.S32(0), in.S32(4)); break;
    case kEMRSetBkMode: s.bkMode = int(in.U32(0)); break;
    case kEMRSetPolyFillMode: s.polyFill = int(in.U32(0)); break;
    case kEMRSetROP2: s.rop2 = int(in.U32(0)); break;
    case kEMRSetTextAlign: s.textAlign = int(in.U32(0)); break;
    case kEMRSetTextColor: s.textColor = ColorRef(in.U32(0)); break;
    case kEMRSetBkColor: s.bkColor = ColorRef(in.U32(0)); break;
    // A MoveTo ends any open figure, so the next ...To inside a bracket starts a new subpath at
    // the new position.
    case kEMRMoveToEx: s.position = QPointF(in.S32(0), in.S32(4)), figureOpen_ = false; break;
    case kEMRLineTo: {
      if (inPath_) {
        ContinueFigure(QPolygonF{QPointF(in.S32(0), in.S32(4))}, false);
        break;
      }
      // Outside a bracket, LineTo strokes one segment from the old position to the new one and
      // leaves the position at its end.
      QPainterPath local(s.position);
      s.position = QPointF(in.S32(0), in.S32(4));
      local.lineTo(s.position);
      Emit(local, false, true);
      break;
    }
    case kEMRSaveDC: dc_.SaveDC(); break;
    case kEMRRestoreDC: dc_.RestoreDC(in.S32(0)); break;
    case kEMRSetWorldTransform:
    case kEMRModifyWorldTransform: {
      auto f = [&](size_t o) {
        float v;
        std::uint32_t u = in.U32(o);
        // The XFORM fields are floats read through their raw bits. NaN and infinity become 0 so
        // that the transform stays finite.
        std::memcpy(&v, &u, 4);
        return std::isfinite(v) ? double(v) : 0.0;
      };
      // QTransform's argument order (m11, m12, m21, m22, dx, dy) matches the six floats in the
      // order they are stored.
      const QTransform x(f(0), f(4), f(8), f(12), f(16), f(20));
      const std::uint32_t mode = type == kEMRSetWorldTransform ? kWorldSet : in.U32(24);
      // With Qt's row-vector convention, `x * s.world` applies x before the old world transform,
      // while right-multiply applies it after. Unknown modes leave the world transform unchanged.
      if (mode == kWorldIdentity) s.world = QTransform();
      else if (mode == kWorldLeftMultiply) s.world = x * s.world;
      else if (mode == kWorldRightMultiply) s.world = s.world * x;
      else if (mode == kWorldSet) s.world = x;
      break;
    }
    case kEMRSelectObject: dc_.Select(in.U32(0)); break;
    case kEMRDeleteObject: dc_.Delete(in.U32(0)); break;
    case kEMRCreatePen:
      dc_.SetObject(in.U32(0), TPenObj{int(in.U32(4)), double(in.S32(8)), ColorRef(in.U32(16))});
      break;
    case kEMRExtCreatePen:  // ihPen, offBmi, cbBmi, offBits, cbBits, style, width, brushStyle, color
      // The width is read unsigned. The style is masked by kPenStyleMask, so only those bits reach
      // TPenObj, and the colour at 32 skips the brush style at 28.
      dc_.SetObject(in.U32(0), TPenObj{int(in.U32(20) & kPenStyleMask), double(in.U32(24)), ColorRef(in.U32(32))});
      break;
    case kEMRCreateBrushIndirect:
      dc_.SetObject(in.U32(0), TBrushObj{int(in.U32(4)), ColorRef(in.U32(8)), int(in.U32(12)), {}});
      break;
    case kEMRCreateDIBPatternBrushPt: {  // ihBrush, usage, offBmi, cbBmi, offBits, cbBits
      // The black colour matters only when the pattern fails to decode, because BrushOf then falls
      // back to a solid brush of that colour.
      TBrushObj b{kBrushDibPattern, Qt::black, 0, {}};
      b.pattern = DibImage(in, in.U32(8), in.U32(12), in.U32(16), in.U32(20));
      dc_.SetObject(in.U32(0), b);
      break;
    }
    case kEMRExtCreateFontIndirectW: dc_.SetObject(in.U32(0), ReadLogFont(in, 4, TLogFontLayout::Emf32)); break;
    case kEMREllipse:
    case kEMRRectangle:
    case kEMRRoundRect: {
      QPainterPath local;
      const QRectF r = ERect(in, 0);
      if (type == kEMREllipse) local.addEllipse(r);
      else if (type == kEMRRectangle) local.addRect(r);
      else local.addRoundedRect(r, in.S32(16) / 2.0, in.S32(20) / 2.0);
      Emit(local, true, true);
      break;
    }
    case kEMRArc:
    case kEMRChord:
    case kEMRPie: {
      // Kind 0 (arc) is only stroked. Chord (1) closes with a straight line and pie (2) closes
      // through the centre, and both are filled.
      const int kind = type == kEMRArc ? 0 : type == kEMRChord ? 1 : 2;
      Emit(dc_.ArcPath(ERect(in, 0), QPointF(in.S32(16), in.S32(20)), QPointF(in.S32(24), in.S32(28)), kind), kind != 0,
           true);
      break;
    }
    case kEMRPolyBezier:
    case kEMRPolygon:
    case kEMRPolyline:
    case kEMRPolyBezierTo:
    case kEMRPolylineTo:
      // Points start at 20, after 16 bytes of bounds and the 4-byte count at 16.
      Poly(EPoints(in, 20, in.U32(16), false), type, type == kEMRPolyBezierTo || type == kEMRPolylineTo);
      break;
    case kEMRPolyBezier16:
    case kEMRPolygon16:
    case kEMRPolyline16:
    case kEMRPolyBezierTo16:
    case kEMRPolylineTo16:
      Poly(EPoints(in, 20, in.U32(16), true), type, type == kEMRPolyBezierTo16 || type == kEMRPolylineTo16);
      break;
    case kEMRPolyPolyline:
    case kEMRPolyPolygon:
    case kEMRPolyPolyline16:
    case kEMRPolyPolygon16: PolyPoly(in, type); break;
    // A new bracket discards any path left uncommitted by an earlier EndPath.
    case kEMRBeginPath: inPath_ = true, figureOpen_ = false, path_ = QPainterPath(); break;
    // EndPath only stops collecting. `path_` is kept for the fill, stroke or clip record that
    // follows.
    case kEMREndPath: inPath_ = false; break;
    case kEMRCloseFigure:
      // The closed figure ends, so a later ...To starts a new subpath at the current position.
      if (inPath_) path_.closeSubpath(), figureOpen_ = false;
      break;
    case kEMRFillPath: PathOp(0); break;
    case kEMRStrokeAndFillPath: PathOp(2); break;
    case kEMRStrokePath: PathOp(1); break;
    case kEMRSelectClipPath:  // mode
      // An empty path leaves the clip as it was. Either way the bracket and the path are cleared
      // afterwards.
      if (!path_.isEmpty()) {
        QPainterPath region = path_;
        region.setFillRule(s.polyFill == kFillWinding ? Qt::WindingFill : Qt::OddEvenFill);
        dc_.CombineClip(dc_.PathRegion(region), int(in.U32(0)));
      }
      inPath_ = false, path_ = QPainterPath();
      break;
    case kEMRExtSelectClipRgn: {  // count, mode, RGNDATA in reference-device pixels
      bool empty = false;
      const std::optional<TMetafileRegion> region = EMFRecordRegion(record, &empty);
      const int mode = int(in.U32(4));
      // An empty region in copy mode removes clipping entirely instead of clipping everything
      // away.
      if (empty && mode == kClipCopy) s.clip.reset();
      else if (region) dc_.CombineClip(dc_.RegionOf(region->rects, dc_.Device()), mode);
      break;
    }
    case kEMROffsetClipRgn: dc_.OffsetClip(QPointF(in.S32(0), in.S32(4))); break;
    case kEMRFillRgn:
    case kEMRFrameRgn:
    case kEMRPaintRgn:
    case kEMRInvertRgn: {  // bounds, count, [brush, [stroke]], RGNDATA in logical units
      const std::optional<TMetafileRegion> region = EMFRecordRegion(record);
      if (!region) break;
      // FrameRgn reads the brush index at 20 and the frame size at 24 and 28. PaintRgn uses the
      // selected brush, and InvertRgn ignores the brush and inverts.
      if (type == kEMRFrameRgn)
        dc_.FrameRegion(region->rects, QSizeF(in.S32(24), in.S32(28)), dc_.BrushOf(dc_.BrushObjectAt(in.U32(20))));
      else
        dc_.FillRegion(dc_.RegionOf(region->rects, dc_.Transform()),
                       type == kEMRFillRgn ? dc_.BrushOf(dc_.BrushObjectAt(in.U32(20))) : dc_.Brush(),
                       type == kEMRInvertRgn);
      break;
    }
    case kEMRIntersectClipRect: dc_.IntersectClip(ERect(in, 0), false); break;
    case kEMRExcludeClipRect: dc_.IntersectClip(ERect(in, 0), true); break;
    case kEMRExtTextOutA:
    case kEMRExtTextOutW: {  // bounds, mode, exScale, eyScale, EMRTEXT
      const bool wide = type == kEMRExtTextOutW;
      const size_t t = 28;
      const QPointF at(in.S32(t), in.S32(t + 4));
      // The character count is capped at 65536 before the loop.
      const std::uint32_t n = std::min<std::uint32_t>(in.U32(t + 8), 1 << 16);
      const std::uint32_t offString = in.U32(t + 12), options = in.U32(t + 16);
      const QRectF rect = ERect(in, t + 20);
      const std::uint32_t offDx = in.U32(t + 36);
      QString text;
      // Offsets count from the record start, 8 bytes before the parameters.
      for (std::uint32_t i = 0; i < n; ++i) {
        const size_t o = size_t(offString) - 8 + (wide ? 2 : 1) * size_t(i);
        // Reading stops at the first character outside the parameters, so a truncated record
        // yields a shorter string.
        if (offString < 8 || !in.Has(o, wide ? 2 : 1)) break;
        text += wide ? QChar(in.U16(o)) : QChar(char16_t(in.p[o]));
      }
      std::vector<double> dx;
      for (std::uint32_t i = 0; i < std::uint32_t(text.size()) && offDx >= 8 && in.Has(size_t(offDx) - 8 + 4 * i, 4);
           ++i)
        dx.push_back(in.S32(size_t(offDx) - 8 + 4 * i));
      // Advances are used only when there is one for each character read; otherwise the font's own
      // advances apply.
      if (int(dx.size()) != text.size()) dx.clear();
      // Option bit 2 passes the rectangle to be painted with the background colour, and bit 4 also
      // clips the text to it.
      dc_.Text(at, text, dx, (options & 2) ? std::optional<QRectF>(rect) : std::nullopt, options & 4);
      break;
    }
    case kEMRStretchDIBits: {  // bounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmi, cbBmi, offBits, cbBits, usage,
                               // rop, cxDest, cyDest
      const QRectF dest(in.S32(16), in.S32(20), in.S32(64), in.S32(68));
      const QRectF src(in.S32(24), in.S32(28), in.S32(32), in.S32(36));
      dc_.DrawDIBImage(DibImage(in, in.U32(40), in.U32(44), in.U32(48), in.U32(52)), dest, src, in.U32(60), true);
      break;
    }
    case kEMRSetDIBitsToDevice: {  // bounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmi, cbBmi, offBits, cbBits
      const QRectF dest(in.S32(16), in.S32(20), in.S32(32), in.S32(36));
      dc_.DrawDIBImage(DibImage(in, in.U32(40), in.U32(44), in.U32(48), in.U32(52)), dest,
                       QRectF(in.S32(24), in.S32(28), in.S32(32), in.S32(36)), 0x00CC0020, true);
      break;
    }
    case kEMRBitBlt:
    case kEMRStretchBlt: {  // bounds, xDest, yDest, cxDest, cyDest, rop, xSrc, ySrc, xform(24), bk, usage, offBmi,
                            // cbBmi, offBits, cbBits [cxSrc, cySrc]
      const QRectF dest(in.S32(16), in.S32(20), in.S32(24), in.S32(28));
      const std::uint32_t rop = in.U32(32);
      const bool stretch = type == kEMRStretchBlt;
      // BitBlt copies at the destination's size, while StretchBlt reads its own source size from
      // 92 and 96.
      const QRectF src(in.S32(36), in.S32(40), stretch ? in.S32(92) : in.S32(24), stretch ? in.S32(96) : in.S32(28));
      // With no bitmap (cbBmi of 0), the operation acts on the destination alone and goes to
      // RopFill.
      if (in.U32(76) == 0) dc_.RopFill(dest, rop);
      else dc_.DrawDIBImage(DibImage(in, in.U32(72), in.U32(76), in.U32(80), in.U32(84)), dest, src, rop, false);
      break;
    }
    default: break;
  }
}

}  // namespace lumora::metafile
