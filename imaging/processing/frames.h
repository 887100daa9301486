#pragma once
// Frames and decorations put around a picture: a gradient frame (rectangular or
// elliptical) blended towards a colour, the drop shadow, the white border card, the
// album's shadow frame and the 3D bevel.
#include <string_view>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/filter_params.h"

namespace lumora {

inline constexpr std::string_view kFrameShapeNames[] = {"rectangle", "ellipse"};

inline constexpr TFilterParam kGradientFrameParams[] = {
    {.name = "shape", .control = TParamControl::Fixed, .max = 1, .choiceNames = kFrameShapeNames, .label = " Shape "},
    {.name = "width", .control = TParamControl::Fixed, .max = 65535, .defaultValue = 20,
     .note = "frame width in pixels (below 2: the whole picture takes the colour)", .label = "Width (pixels)"},
    {.name = "red", .control = TParamControl::Fixed, .max = 255, .defaultValue = 255, .note = "frame colour"},
    {.name = "green", .control = TParamControl::Fixed, .max = 255, .defaultValue = 255, .note = "frame colour"},
    {.name = "blue", .control = TParamControl::Fixed, .max = 255, .defaultValue = 255, .note = "frame colour"}};
inline constexpr TFilterParam kShadowFrameParams[] = {
    {.name = "pen", .control = TParamControl::Fixed, .min = 1, .max = 1000, .defaultValue = 3,
     .note = "width of the shadow lines"},
    {.name = "shadow", .control = TParamControl::Fixed, .max = 65535, .defaultValue = 10,
     .note = "size of the shadow in pixels"}};
inline constexpr TFilterParam kBevelParams[] = {
    {.name = "depth", .control = TParamControl::Fixed, .max = 65535, .defaultValue = 0,
     .note = "depth in pixels (0: 3% of the width, as the editor does)"}};

enum TFrameShape : std::uint8_t { fsRectangle, fsEllipse };

struct TGradientFrameParams {
  TFrameShape Shape = fsRectangle;
  int FrameWidth = int(DefaultOf(kGradientFrameParams, "width"));
  TColor Color = RGBColor(255, 255, 255);
};
struct TShadowFrameParams {
  int PenWidth = int(DefaultOf(kShadowFrameParams, "pen"));
  int ShadowSize = int(DefaultOf(kShadowFrameParams, "shadow"));
};
struct TBevelParams {
  int Depth = 0;  // 0: the editor's depth, Trunc(0.03 * width)
};

// Blends channel c towards frame channel f by weight t (0..1024).
constexpr int BlendChannel(int c, int f, int t) { return (c * (1024 - t) + f * t) / 1024; }

// `dest` takes the source's size (keeping its own colour resolution; the same size keeps
// its pixels, so dest may be the source) and receives the source with a frame blended
// towards the colour. Pictures below 3 x 3 and frames below 2 pixels give the plain
// colour. Colours are stored as the transforms store them (dithered into palettes when
// the destination dithers); progress per row may abort.
void GradientFrame(TPixelGraphic& dest, TFrameShape shape, int frameWidth, const TPixelGraphic& source,
                   TColor color);

// Lightens the top and left edges and darkens the bottom and right edges of a 24-bit
// picture in place, `depth` rings deep.
void Bevel(TPixelGraphic& image, int depth);
// The editor's depth for a picture: Trunc(0.03 * width).
int EditorBevelDepth(int width);

// The picture reduced onto a white card with a soft edge, then sharpened (24-bit).
void WhiteBorder(TPixelGraphic& image);
// The album's variant: grey shadow lines blurred along the right and bottom edges.
void ShadowFrame(TPixelGraphic& image, int penWidth, int shadowSize);
// The picture on a white card larger by s = Trunc(0.025 * max(W, H)) with a blurred black
// shadow along its right and bottom edges; the result is 24-bit.
void DropShadow(TPixelGraphic& image);

// The command line's forms (the picture is made 24-bit first; values clamped).
void ApplyGradientFrame(TPixelGraphic& image, const TGradientFrameParams& params);
void ApplyBevel(TPixelGraphic& image, const TBevelParams& params);
void ApplyWhiteBorder(TPixelGraphic& image);
void ApplyShadowFrame(TPixelGraphic& image, const TShadowFrameParams& params);
void ApplyDropShadow(TPixelGraphic& image);

}  // namespace lumora
