#pragma once
// The editor's screen capture as a pixel picture: 4-bit with the 16 system colours from a
// 4-bit screen, 8-bit with the screen's palette and indices (or the 252 special colours
// when the grab carries none) from an 8-bit one, else 24-bit with every pixel as grabbed.
#include <QImage>

#include <memory>

#include "imaging/core/pixel_graphic.h"

namespace lumora::editor {

std::unique_ptr<TPixelGraphic> PictureOfScreen(const QImage& grab, int screenDepth);

}  // namespace lumora::editor
