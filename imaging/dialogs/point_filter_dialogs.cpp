/*
 * Defines the constructors and accessors of the point filter dialogs, each of which looks up its
 * filter's table entry by name when constructed.
 */
#include "imaging/dialogs/point_filter_dialogs.h"

#include <cmath>
#include <stdexcept>

namespace lumora {
namespace {

const TFilterEntry& EntryNamed(std::string_view name) {
  const TFilterEntry* entry = FindFilter(name);
  // An unknown name is a programming error and throws before the base dialog is built.
  if (!entry) throw std::logic_error("no filter named " + std::string(name));
  return *entry;
}

// For example, 1.2345 becomes nearbyint(123.45) = 123, then 1.23.
double TwoDecimals(double v) { return std::nearbyint(v * 100) / 100; }

}  // namespace

TXXXFilterDialog::TXXXFilterDialog(std::string_view filterName, QObject* owner)
    : TPreviewFilterDialog(EntryNamed(filterName), owner) {}

// Row k maps to a parameter index through Sliders[k].Param, and that parameter's name then
// addresses SetValue.
void TXXXFilterDialog::SetRow(int k, int value) { SetValue(Info().params[Sliders[k].Param].name, value); }

TBCGFilterDialog::TBCGFilterDialog(QObject* owner) : TPreviewFilterDialog(EntryNamed("bcg"), owner) {}
double TBCGFilterDialog::Contrast() const { return TwoDecimals(Value("contrast")); }
double TBCGFilterDialog::Gamma() const { return TwoDecimals(Value("gamma")); }

TGrayScaleFilterDialog::TGrayScaleFilterDialog(QObject* owner)
    : TPreviewFilterDialog(EntryNamed("grayscale"), owner) {}

TNegativeFilterDialog::TNegativeFilterDialog(QObject* owner) : TPreviewFilterDialog(EntryNamed("negative"), owner) {}

}  // namespace lumora
