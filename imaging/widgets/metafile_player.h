#pragma once
// The record player of WMF and EMF metafiles: plays the records with QPainter onto a
// pixel image, the picture scaled to the image. RegisterMetafilePlayer hands it to the
// image library's metafile reader (call once at start-up).
namespace lumora {

struct TMetafile;
class TPixelGraphic;

void PlayMetafile(const TMetafile& metafile, TPixelGraphic& image);
void RegisterMetafilePlayer();

}  // namespace lumora
