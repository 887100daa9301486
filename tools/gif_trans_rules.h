#pragma once
// The decisions of the "GIF Transparency Selector" as plain functions: which pixel of
// the picture lies under a point of the fitted picture box, and the status texts.
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

#include "imaging/core/pg_types.h"

namespace lumora::tools {

// The picture's pixel under `boxPoint` (picture-box coordinates), or nothing when the
// point lies outside the box (the margins around a fitted picture choose nothing).
std::optional<QPoint> PixelUnder(QPoint boxPoint, QSize boxSize, QSize imageSize);

// "R=255", "G=255", "B=255" for white.
std::array<QString, 3> ColorPanelTexts(TColor color);

}  // namespace lumora::tools
