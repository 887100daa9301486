/*
 * Keeps one constant table of filter entries and finds filters in it by name. Entry builds each
 * entry's create and configure functions from a per-filter lambda, which turns the values into the
 * filter's parameter struct after TValues clamps them. ApplyFilterEntry creates and configures a
 * filter. It then runs a point filter on the picture in place and any other filter against a copy.
 */
#include "imaging/processing/filter_registry.h"

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/bcg_filter.h"
#include "imaging/processing/channel_filters.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/grayscale_filter.h"
#include "imaging/processing/negative_filter.h"

namespace lumora {
namespace {

// The values of a table's parameters, clamped, defaults where none was given.
class TValues {
 public:
  TValues(const TFilterInfo& info, std::span<const double> values) : info_(info), values_(values) {}
  double operator[](size_t i) const {
    const TFilterParam& p = info_.params[i];
    // Values past the end of the span take the parameter's default before clamping, so an empty
    // span gives all defaults; i must be below the table's parameter count.
    return ClampParam(p, i < values_.size() ? values_[i] : p.defaultValue);
  }
  // The conversion truncates toward zero, e.g. a clamped 2.7 gives 2.
  int Whole(size_t i) const { return int((*this)[i]); }
  bool Switch(size_t i) const { return (*this)[i] != 0; }
  TDistributionShape Shape(size_t i) const { return TDistributionShape(Whole(i)); }

 private:
  const TFilterInfo& info_;
  std::span<const double> values_;
};

// An entry for filter class F whose parameters are made from the values by `params`.
template <class F, const TFilterInfo& kInfo, auto params>
constexpr TFilterEntry Entry() {
  auto configure = [](TPGFilter& filter, std::span<const double> values) {
    // The cast to F is valid only for a filter of class F, such as one made by this entry's
    // create.
    SetFilterParams(static_cast<F&>(filter), params(TValues(kInfo, values)));
  };
  auto create = []() -> std::unique_ptr<TPGFilter> {
    auto filter = std::make_unique<F>();
    // The defaults come from an empty span through TValues, so they are clamped the same way as
    // given values.
    SetFilterParams(*filter, params(TValues(kInfo, {})));
    return filter;
  };
  // The lambdas capture nothing, so they convert to the plain function pointers that TFilterEntry
  // holds.
  return {&kInfo, create, configure};
}

// Each lambda reads indices in its table's row order, which need not match the struct's field
// order: sharpen takes the shape from index 2 but passes it first.
const TFilterEntry kEntries[] = {
    Entry<TRGBFilter, kRGBFilterInfo, [](const TValues& v) { return TRGBParams{v.Whole(0), v.Whole(1), v.Whole(2)}; }>(),
    Entry<TCMYFilter, kCMYFilterInfo, [](const TValues& v) { return TCMYParams{v.Whole(0), v.Whole(1), v.Whole(2)}; }>(),
    Entry<TYCbCrFilter, kYCbCrFilterInfo,
          [](const TValues& v) { return TYCbCrParams{v.Whole(0), v.Whole(1), v.Whole(2)}; }>(),
    Entry<THLSFilter, kHLSFilterInfo, [](const TValues& v) { return THLSParams{v.Whole(0), v.Whole(1), v.Whole(2)}; }>(),
    Entry<THSVFilter, kHSVFilterInfo, [](const TValues& v) { return THSVParams{v.Whole(0), v.Whole(1), v.Whole(2)}; }>(),
    Entry<TBCGFilter, kBCGFilterInfo,
          [](const TValues& v) { return TBCGParams{v.Whole(0), v[1], v[2], v.Switch(3)}; }>(),
    Entry<TGrayScaleFilter, kGrayScaleFilterInfo, [](const TValues& v) { return TGrayScaleParams{v.Switch(0)}; }>(),
    Entry<TNegativeFilter, kNegativeFilterInfo, [](const TValues&) { return TNegativeParams{}; }>(),
    Entry<TConvFilter, kSharpenFilterInfo,
          [](const TValues& v) { return TSharpenParams{v.Shape(2), v.Switch(3), v[0], v[1]}; }>(),
    Entry<TConvFilter, kDetailFilterInfo,
          [](const TValues& v) { return TDetailParams{v.Shape(2), v.Switch(3), v[0], v[1]}; }>(),
    Entry<TConvFilter, kSmoothFilterInfo,
          [](const TValues& v) { return TSmoothParams{v.Shape(2), v.Switch(3), v[0], v[1]}; }>(),
    Entry<TConvFilter, kBlurFilterInfo, [](const TValues& v) { return TBlurParams{v[0], v[1]}; }>(),
    Entry<TConvFilter, kContourFilterInfo,
          [](const TValues& v) { return TContourParams{v.Shape(3), v.Switch(4), v[0], v[1], v.Switch(2)}; }>(),
};

// The list is written by index, so it must follow kEntries entry for entry; the static_assert
// checks only the count.
const TFilterInfo* const kInfos[] = {
    kEntries[0].info, kEntries[1].info, kEntries[2].info,  kEntries[3].info,  kEntries[4].info,
    kEntries[5].info, kEntries[6].info, kEntries[7].info,  kEntries[8].info,  kEntries[9].info,
    kEntries[10].info, kEntries[11].info, kEntries[12].info,
};
static_assert(std::size(kInfos) == std::size(kEntries));

}  // namespace

std::span<const TFilterEntry> FilterEntries() { return kEntries; }

const TFilterEntry* FindFilter(std::string_view name) {
  // The comparison is exact and case-sensitive; when two entries share a name, the first one wins.
  for (const TFilterEntry& e : kEntries)
    if (e.info->name == name) return &e;
  return nullptr;
}

std::unique_ptr<TPGFilter> CreateFilter(const TFilterEntry& entry, std::span<const double> values) {
  std::unique_ptr<TPGFilter> filter = entry.create();
  // create has already applied the defaults, and configure then overwrites every parameter from
  // the values.
  entry.configure(*filter, values);
  return filter;
}

void ApplyFilterEntry(TPixelGraphic& picture, const TFilterEntry& entry, std::span<const double> values) {
  const std::unique_ptr<TPGFilter> filter = CreateFilter(entry, values);
  if (filter->IsPointFilter()) {
    picture.ApplyFilter(*filter, picture);
    return;
  }
  TPixelGraphic source;
  // A kernel reads neighbouring pixels, so it reads from this copy while the picture itself is
  // overwritten.
  source.Assign(&picture);
  picture.ApplyFilter(*filter, source);
}

std::span<const TFilterInfo* const> FilterInfos() { return kInfos; }

const TFilterInfo* FindFilterInfo(std::string_view name) {
  const TFilterEntry* entry = FindFilter(name);
  return entry ? entry->info : nullptr;
}

std::vector<double> DefaultValues(const TFilterInfo& info) {
  std::vector<double> values;
  for (const TFilterParam& p : info.params) values.push_back(p.defaultValue);
  return values;
}

}  // namespace lumora
