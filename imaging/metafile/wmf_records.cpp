// The WMF record dictionary of the player.
#include <algorithm>
#include <cmath>

#include "imaging/metafile/metafile_records.h"

namespace lumora::metafile {
namespace {

// WMF stores y before x: the word at o becomes y and the word at o + 2 becomes x.
QPointF WPoint(const TParamReader& in, size_t o) { return QPointF(in.S16(o + 2), in.S16(o)); }  // y, x
// The rectangle is built from its (left, top) and (right, bottom) corners, then normalized, so
// swapped edges still give a positive width and height.
QRectF WRect(const TParamReader& in, size_t o) {  // bottom, right, top, left
  return QRectF(QPointF(in.S16(o + 6), in.S16(o + 4)), QPointF(in.S16(o + 2), in.S16(o))).normalized();
}
QPolygonF WPoints(const TParamReader& in, size_t o, int count) {
  QPolygonF poly;
  count = std::clamp(count, 0, TMetafileLimits::MaxPoints);
  // If the parameters cannot hold count points of 4 bytes each, count drops to the whole points
  // left after o; 10 bytes after o for a claimed 5 points yield 2.
  if (!in.Has(o, size_t(count) * 4)) count = int((in.p.size() > o ? in.p.size() - o : 0) / 4);
  // Unlike WPoint, each polygon point is read x first, then y.
  for (int i = 0; i < count; ++i) poly << QPointF(in.S16(o + 4 * size_t(i)), in.S16(o + 4 * size_t(i) + 2));
  return poly;
}
QString Ansi(const TParamReader& in, size_t o, int count) {
  // count is held within the bytes left after o, and a negative count becomes 0; each byte becomes
  // one Latin-1 character.
  count = std::max(0, std::min<int>(count, int(in.p.size() > o ? in.p.size() - o : 0)));
  return QString::fromLatin1(reinterpret_cast<const char*>(in.p.data() + o), count);
}

bool ScaledMode(const TDCState& s) { return s.mapMode == kMapIsotropic || s.mapMode == kMapAnisotropic; }

// The viewport's extent changes only in the scaled modes, and never to nothing.
void SetViewportExt(TDCState& s, QPointF ext) {
  // A zero in either axis leaves the extent unchanged.
  if (ScaledMode(s) && ext.x() != 0 && ext.y() != 0) s.viewportExt = ext;
}
// ScaleWindowExt / ScaleViewportExt: y denominator, y numerator, x denominator, x numerator.
void ScaleExtent(const TDCState& s, QPointF& ext, const TParamReader& in) {
  const int yDenom = in.S16(0), yNum = in.S16(2), xDenom = in.S16(4), xNum = in.S16(6);
  // A zero term or a non-scaled mode leaves the extent unchanged, which also keeps the divisions
  // away from zero.
  if (yDenom == 0 || xDenom == 0 || yNum == 0 || xNum == 0 || !ScaledMode(s)) return;
  // An extent of (1000, 500) with x 1/2 and y 3/1 becomes (500, 1500).
  ext = QPointF(ext.x() * xNum / xDenom, ext.y() * yNum / yDenom);
}

// A DIB record: the packed DIB after `headerBytes` of parameters; a record too short to
// hold one is the raster operation alone.
void DIB(TMetafileDC& dc, const TParamReader& in, size_t headerBytes, QRectF dest, QRectF src, bool srcIsBottomUp) {
  // headerBytes is capped at the parameter size, so the subspan never starts past the end.
  const std::span<const std::uint8_t> dib = in.p.subspan(std::min<size_t>(in.p.size(), headerBytes));
  // With fewer than 40 bytes after the header, only the destination is filled, using the 32-bit
  // rop in the first four bytes.
  if (dib.size() < 40) return dc.RopFill(dest, in.U32(0));
  dc.DrawDIBImage(TMetafileDC::PackedDIBImage(dib, true), dest, src, in.U32(0), srcIsBottomUp);
}

}  // namespace

void PlayWMFRecord(TMetafileDC& dc, const TMetafileRecord& record) {
  const TParamReader in{record.params};
  TDCState& s = dc.state;
  // Only the low word of the record type chooses the case; higher bits are ignored.
  const std::uint32_t fn = record.type & 0xFFFF;
  switch (fn) {
    case kMetaEOF: break;
    case kMetaSetMapMode: s.mapMode = in.U16(0); break;
    case kMetaSetWindowOrg: s.windowOrg = WPoint(in, 0); break;
    case kMetaSetWindowExt: s.windowExt = WPoint(in, 0); break;
    case kMetaSetViewportOrg: s.viewportOrg = WPoint(in, 0); break;
    // Unlike the window extent, the viewport extent changes only in the isotropic and anisotropic
    // modes.
    case kMetaSetViewportExt: SetViewportExt(s, WPoint(in, 0)); break;
    case kMetaOffsetWindowOrg: s.windowOrg += WPoint(in, 0); break;
    case kMetaOffsetViewportOrg: s.viewportOrg += WPoint(in, 0); break;
    case kMetaScaleWindowExt: ScaleExtent(s, s.windowExt, in); break;
    case kMetaScaleViewportExt: ScaleExtent(s, s.viewportExt, in); break;
    case kMetaSetBkColor: s.bkColor = ColorRef(in.U32(0)); break;
    case kMetaSetBkMode: s.bkMode = in.U16(0); break;
    case kMetaSetTextColor: s.textColor = ColorRef(in.U32(0)); break;
    case kMetaSetTextAlign: s.textAlign = in.U16(0); break;
    case kMetaSetPolyFillMode: s.polyFill = in.U16(0); break;
    case kMetaSetROP2: s.rop2 = in.U16(0); break;
    // Style word, width from the signed word at 2, colour at 6; bytes 4..5 are not read.
    case kMetaCreatePenIndirect: dc.AddObject(TPenObj{in.U16(0), double(in.S16(2)), ColorRef(in.U32(6))}); break;
    // Style, colour and hatch; the pattern image stays empty.
    case kMetaCreateBrushIndirect: dc.AddObject(TBrushObj{in.U16(0), ColorRef(in.U32(2)), in.U16(6), {}}); break;
    case kMetaCreateFontIndirect: dc.AddObject(ReadLogFont(in, 0, TLogFontLayout::Wmf16)); break;
    case kMetaDIBCreatePatternBrush: {  // style, usage, packed DIB
      TBrushObj b{kBrushPattern, Qt::black, 0, {}};
      // The style and usage words are skipped. A record of 4 bytes or fewer still adds a pattern
      // brush, but one without an image.
      if (in.p.size() > 4) b.pattern = TMetafileDC::PackedDIBImage(in.p.subspan(4), false);
      dc.AddObject(b);
      break;
    }
    case kMetaCreatePatternBrush:  // an old bitmap: shown as a grey brush
      dc.AddObject(TBrushObj{kBrushSolid, Qt::gray, 0, {}});
      break;
    // Adds an empty palette object so that later object indices still count this slot.
    case kMetaCreatePalette: dc.AddObject(TPaletteObj{}); break;
    case kMetaCreateRegion: {  // a malformed region still takes its slot, empty
      const std::optional<TMetafileRegion> region = ParseWMFRegion(in.p);
      dc.AddObject(TRegionObj{region ? region->rects : std::vector<TMetafileBox>{}});
      break;
    }
    case kMetaSelectClipRegion:
      // A region index that is not a region does nothing; otherwise the region's rectangles go
      // through the current transform and replace the clip.
      if (const auto* rects = dc.RegionAt(in.U16(0))) dc.CombineClip(dc.RegionOf(*rects, dc.Transform()), kClipCopy);
      break;
    case kMetaFillRegion:  // region, brush
      if (const auto* rects = dc.RegionAt(in.U16(0)))
        dc.FillRegion(dc.RegionOf(*rects, dc.Transform()), dc.BrushOf(dc.BrushObjectAt(in.U16(2))));
      break;
    case kMetaPaintRegion:  // with the current brush
      if (const auto* rects = dc.RegionAt(in.U16(0))) dc.FillRegion(dc.RegionOf(*rects, dc.Transform()), dc.Brush());
      break;
    case kMetaFrameRegion:  // region, brush, height, width
      if (const auto* rects = dc.RegionAt(in.U16(0)))
        dc.FrameRegion(*rects, QSizeF(in.S16(6), in.S16(4)), dc.BrushOf(dc.BrushObjectAt(in.U16(2))));
      break;
    case kMetaInvertRegion:
      if (const auto* rects = dc.RegionAt(in.U16(0))) dc.FillRegion(dc.RegionOf(*rects, dc.Transform()), {}, true);
      break;
    // The offset is stored y first, then x.
    case kMetaOffsetClipRgn: dc.OffsetClip(QPointF(in.S16(2), in.S16(0))); break;  // y, x
    case kMetaSelectObject: dc.Select(in.U16(0)); break;
    case kMetaDeleteObject: dc.Delete(in.U16(0)); break;
    case kMetaSaveDC: dc.SaveDC(); break;
    case kMetaRestoreDC: dc.RestoreDC(in.S16(0)); break;
    // Moves the current position only; nothing is drawn.
    case kMetaMoveTo: s.position = WPoint(in, 0); break;
    case kMetaLineTo: {
      QPainterPath path(s.position);
      // The position is updated before drawing, so the next LineTo starts from this end point.
      s.position = WPoint(in, 0);
      path.lineTo(s.position);
      dc.DrawPath(path, false);
      break;
    }
    case kMetaPolyline:
    case kMetaPolygon: {
      // The signed count word comes first; WPoints clamps a negative count to 0.
      const QPolygonF poly = WPoints(in, 2, in.S16(0));
      QPainterPath path;
      path.addPolygon(poly);
      if (fn == kMetaPolygon) path.closeSubpath();
      dc.DrawPath(path, fn == kMetaPolygon);
      break;
    }
    case kMetaPolyPolygon: {
      const int polys = std::clamp<int>(in.U16(0), 0, TMetafileLimits::MaxPoints);
      // One count word per polygon follows the first word, and the points start after that table;
      // with 2 polygons the counts are at 2 and 4 and the points start at 6.
      size_t o = 2 + 2 * size_t(polys);
      QPainterPath path;
      // Stops early once o runs past the parameters.
      for (int i = 0; i < polys && in.Has(o, 0); ++i) {
        const int n = in.U16(2 + 2 * size_t(i));
        QPolygonF poly = WPoints(in, o, n);
        path.addPolygon(poly);
        path.closeSubpath();
        o += 4 * size_t(n);
      }
      dc.DrawPath(path, true);
      break;
    }
    case kMetaRectangle:
    case kMetaRoundRect:
    case kMetaEllipse: {
      QPainterPath path;
      if (fn == kMetaRectangle) path.addRect(WRect(in, 0));
      else if (fn == kMetaEllipse) path.addEllipse(WRect(in, 0));
      else path.addRoundedRect(WRect(in, 4), in.S16(2) / 2.0, in.S16(0) / 2.0);  // corner height, width, box
      dc.DrawPath(path, true);
      break;
    }
    case kMetaArc:
    case kMetaPie:
    case kMetaChord: {
      // 0 arc, 1 chord, 2 pie; only the arc passes false as DrawPath's second argument. The
      // rectangle is read from 8, and the points from 4 and 0.
      const int kind = fn == kMetaArc ? 0 : fn == kMetaChord ? 1 : 2;
      dc.DrawPath(dc.ArcPath(WRect(in, 8), WPoint(in, 4), WPoint(in, 0), kind), kind != 0);
      break;
    }
    case kMetaTextOut: {
      const int n = in.S16(0);
      // The string is padded to an even length before the y, x position; n = 5 puts the position
      // at 2 + 6 = 8, and a negative n counts as 0.
      const size_t o = 2 + ((size_t(std::max(n, 0)) + 1) & ~size_t(1));
      dc.Text(WPoint(in, o), Ansi(in, 2, n), {}, std::nullopt, false);
      break;
    }
    case kMetaExtTextOut: {
      const QPointF at = WPoint(in, 0);
      const int n = in.S16(4), options = in.U16(6);
      size_t o = 8;
      std::optional<QRectF> rect;
      // Either option bit 2 or 4 means 8 rectangle bytes follow; they are read left, top, right,
      // bottom, the reverse of WRect's order.
      if (options & 6) {
        rect = QRectF(QPointF(in.S16(8), in.S16(10)), QPointF(in.S16(12), in.S16(14))).normalized();
        o += 8;
      }
      const QString text = Ansi(in, o, n);
      o += (size_t(std::max(n, 0)) + 1) & ~size_t(1);
      std::vector<double> dx;
      for (int i = 0; i < text.size() && in.Has(o + 2 * size_t(i), 2); ++i) dx.push_back(in.S16(o + 2 * size_t(i)));
      // A short advance array is dropped whole, so Text never gets advances for only some
      // characters.
      if (int(dx.size()) != text.size()) dx.clear();
      // The rectangle is passed only with bit 2, even though bit 4 alone also made it be read.
      dc.Text(at, text, dx, (options & 2) ? rect : std::nullopt, options & 4);
      break;
    }
    case kMetaStretchDIB:  // rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
      // Destination and source are read as (x, y, width, height) from their reversed fields; the
      // 22-byte header is rop (4), usage (2) and eight words.
      DIB(dc, in, 22, QRectF(in.S16(20), in.S16(18), in.S16(16), in.S16(14)),
          QRectF(in.S16(12), in.S16(10), in.S16(8), in.S16(6)), true);
      break;
    case kMetaDIBStretchBlt:  // rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
      // A record of exactly 20 bytes has no bitmap, so only the destination is filled with the
      // rop.
      if (in.p.size() == 20) dc.RopFill(QRectF(in.S16(18), in.S16(16), in.S16(14), in.S16(12)), in.U32(0));
      else
        DIB(dc, in, 20, QRectF(in.S16(18), in.S16(16), in.S16(14), in.S16(12)),
            QRectF(in.S16(10), in.S16(8), in.S16(6), in.S16(4)), false);
      break;
    case kMetaDIBBitBlt:  // rop, ySrc, xSrc, height, width, yDest, xDest, DIB
      // An 18-byte record carries no bitmap, and its destination fields sit two bytes further on,
      // from 10 to 16.
      if (in.p.size() == 18) dc.RopFill(QRectF(in.S16(16), in.S16(14), in.S16(12), in.S16(10)), in.U32(0));
      else
        DIB(dc, in, 16, QRectF(in.S16(14), in.S16(12), in.S16(10), in.S16(8)),
            QRectF(in.S16(6), in.S16(4), in.S16(10), in.S16(8)), false);
      break;
    case kMetaPatBlt:  // rop, h, w, y, x
      // Fills the (x, y, w, h) rectangle with the rop.
      dc.RopFill(QRectF(in.S16(10), in.S16(8), in.S16(6), in.S16(4)), in.U32(0));
      break;
    case kMetaIntersectClipRect: dc.IntersectClip(WRect(in, 0), false); break;
    // true excludes the rectangle from the clip instead of intersecting it.
    case kMetaExcludeClipRect: dc.IntersectClip(WRect(in, 0), true); break;
    // Unlisted functions are ignored, as EOF is.
    default: break;
  }
}

}  // namespace lumora::metafile
