#pragma once
// The record player of WMF and EMF metafiles: plays the records with QPainter onto a
// pixel image, the picture scaled to the image. It needs no display: a program without a
// QGuiApplication (lumora-cli, a batch tool) gets one on the offscreen platform when its
// first metafile is drawn, for the fonts.
namespace lumora {

struct TMetafile;
class TPixelGraphic;

void PlayMetafile(const TMetafile& metafile, TPixelGraphic& image);

// Hands the player to the image library's metafile reader: the one call a program makes
// at start-up to read WMF and EMF pictures (without it they are refused with a message).
void RegisterMetafilePlayer();

}  // namespace lumora
