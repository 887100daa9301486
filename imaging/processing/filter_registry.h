#pragma once
// Every filter with a parameter table, in the order of the editor's menus: the point
// filters, then the kernel presets. The dialogs and `lumora-cli` find filters here.
#include <span>
#include <string_view>
#include <vector>

#include "imaging/processing/filter_params.h"

namespace lumora {

std::span<const TFilterInfo* const> FilterInfos();
// nullptr when no filter has that name.
const TFilterInfo* FindFilterInfo(std::string_view name);
// The defaults of the filter's parameters, in table order.
std::vector<double> DefaultValues(const TFilterInfo& info);

}  // namespace lumora
