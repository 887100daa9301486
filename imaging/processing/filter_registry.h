#pragma once
// Every filter with a parameter table, in the order of the editor's menus: the point
// filters, then the kernel presets. The dialogs and `lumora-cli` find filters here and
// set them from values in the order of the filter's table.
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/processing/filter_params.h"
#include "imaging/processing/pg_filter.h"

namespace lumora {

struct TFilterEntry {
  const TFilterInfo* info;
  // A new filter of this kind, set to the table's defaults.
  std::unique_ptr<TPGFilter> (*create)();
  // Sets a filter made by `create` from values in table order, each clamped to its
  // range; values missing at the end take their defaults.
  void (*configure)(TPGFilter& filter, std::span<const double> values);
};

std::span<const TFilterEntry> FilterEntries();
// nullptr when no filter has that name.
const TFilterEntry* FindFilter(std::string_view name);
// A new filter of the entry's kind set from the values.
std::unique_ptr<TPGFilter> CreateFilter(const TFilterEntry& entry, std::span<const double> values);
// Filters the picture with the entry's filter set from the values: a point filter in
// place (an indexed picture through its palette), a kernel from a copy of the picture,
// which it cannot read while writing it. The picture keeps its colour resolution.
void ApplyFilterEntry(TPixelGraphic& picture, const TFilterEntry& entry, std::span<const double> values);

std::span<const TFilterInfo* const> FilterInfos();
const TFilterInfo* FindFilterInfo(std::string_view name);
// The defaults of the filter's parameters, in table order.
std::vector<double> DefaultValues(const TFilterInfo& info);

}  // namespace lumora
