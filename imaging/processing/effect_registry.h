#pragma once
// Every pixel effect, retouching tool and decoration by name, with its parameter table,
// in the order of the editor's menus. `lumora-cli --effect` finds them here and runs them
// on a picture from values in table order.
#include <span>
#include <string_view>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/filter_params.h"

namespace lumora {

struct TEffectEntry {
  std::string_view name;   // --effect NAME
  std::string_view title;  // what the editor calls it
  std::span<const TFilterParam> params;
  // Runs the effect on the picture with values in table order, each clamped to its range;
  // values missing at the end take their defaults. Most effects make the picture 24-bit
  // first; posterize makes it 16-colour, antique keeps its colour resolution.
  void (*apply)(TPixelGraphic& image, std::span<const double> values);
};

std::span<const TEffectEntry> EffectEntries();
// nullptr when no effect has that name.
const TEffectEntry* FindEffect(std::string_view name);

}  // namespace lumora
