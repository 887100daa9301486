#pragma once
// The record dictionaries of the player: each reads one record's parameters and draws
// or sets state through the device context. Unknown records are skipped.
#include <QPainterPath>

#include "imaging/codecs/metafile_format.h"
#include "imaging/metafile/metafile_dc.h"

namespace lumora::metafile {

// WMF records: 16-bit coordinates, objects in the first free slot of the table.
void PlayWMFRecord(TMetafileDC& dc, const TMetafileRecord& record);

// EMF records: 32-bit (or 16-bit) coordinates, objects at the index the record names,
// and the path bracket (BeginPath to EndPath) whose figures later fill, stroke or clip.
class TEMFRecordPlayer {
 public:
  explicit TEMFRecordPlayer(TMetafileDC& dc) : dc_(dc) {}
  void Play(const TMetafileRecord& record);

 private:
  void Poly(const QPolygonF& poly, std::uint32_t type, bool toCurrent);
  void ContinueFigure(const QPolygonF& poly, bool bezier);
  void Emit(const QPainterPath& local, bool fill, bool stroke);
  void PolyPoly(const TParamReader& in, std::uint32_t type);
  void PathOp(int op);

  TMetafileDC& dc_;
  bool inPath_ = false;
  bool figureOpen_ = false;
  QPainterPath path_;  // picture coordinates
};

}  // namespace lumora::metafile
