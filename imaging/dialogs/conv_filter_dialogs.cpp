/*
 * Looks up a kernel filter's entry by name and hands it to TFilterDialog. An unknown name, or an
 * entry with a preview, throws std::logic_error.
 */
#include "imaging/dialogs/conv_filter_dialogs.h"

#include <stdexcept>

namespace lumora {
namespace {

const TFilterEntry& EntryNamed(std::string_view name) {
  const TFilterEntry* entry = FindFilter(name);
  if (!entry || entry->info->preview) throw std::logic_error("no kernel filter named " + std::string(name));
  return *entry;
}

}  // namespace

TConvFilterDialog::TConvFilterDialog(std::string_view filterName, QObject* owner)
    : TFilterDialog(EntryNamed(filterName), owner) {}

}  // namespace lumora
