#include "imaging/processing/filter_registry.h"

#include "imaging/processing/bcg_filter.h"
#include "imaging/processing/channel_filters.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/grayscale_filter.h"
#include "imaging/processing/negative_filter.h"

namespace lumora {
namespace {

constexpr const TFilterInfo* kInfos[] = {
    &kRGBFilterInfo,       &kCMYFilterInfo,      &kYCbCrFilterInfo,   &kHLSFilterInfo,
    &kHSVFilterInfo,       &kBCGFilterInfo,      &kGrayScaleFilterInfo, &kNegativeFilterInfo,
    &kSharpenFilterInfo,   &kDetailFilterInfo,   &kSmoothFilterInfo,  &kBlurFilterInfo,
    &kContourFilterInfo,
};

}  // namespace

std::span<const TFilterInfo* const> FilterInfos() { return kInfos; }

const TFilterInfo* FindFilterInfo(std::string_view name) {
  for (const TFilterInfo* info : kInfos)
    if (info->name == name) return info;
  return nullptr;
}

std::vector<double> DefaultValues(const TFilterInfo& info) {
  std::vector<double> values;
  for (const TFilterParam& p : info.params) values.push_back(p.defaultValue);
  return values;
}

}  // namespace lumora
