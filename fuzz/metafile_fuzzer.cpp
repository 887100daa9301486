// Fuzz target of the metafile readers: the input is read as a WMF and as an EMF, and
// every record of what parses is walked and its regions parsed. The fuzz build has no
// record player (it needs Qt): one that draws nothing takes its place, so the reader
// goes on past its refusal to the picture it makes.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_fuzz.h"
#include "imaging/codecs/metafile_format.h"
#include "imaging/codecs/metafile_renderer.h"

namespace {

void DrawNothing(const lumora::TMetafile&, lumora::TPixelGraphic&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (!lumora::MetafileRenderer()) lumora::SetMetafileRenderer(&DrawNothing);
  FuzzRegisteredReader("wmf", data, size);
  FuzzRegisteredReader("emf", data, size);
  using namespace lumora;
  for (TMetafileKind kind : {TMetafileKind::WMF, TMetafileKind::EMF}) {
    try {
      const TMetafile mf = ParseMetafile({data, size}, kind, TCodecError::Of<EPGMetafileReader>(""));
      std::size_t bytes = 0;
      WalkMetafileRecords(mf, [&](const TMetafileRecord& r) {
        bytes += r.params.size();
        // Regions: CreateRegion of a WMF, the region records of an EMF.
        std::optional<TMetafileRegion> region;
        if (kind == TMetafileKind::WMF && r.type == kMetaCreateRegion) region = ParseWMFRegion(r.params);
        if (kind == TMetafileKind::EMF) region = EMFRecordRegion(r);
        if (region && region->rects.size() > std::size_t(TMetafileLimits::MaxRegionRects)) __builtin_trap();
        return true;
      });
      if (bytes > mf.records.size()) __builtin_trap();
    } catch (const EPixelGraphic&) {
    }
  }
  return 0;
}
