/*
 * Builds a filter dialog from a filter's table entry, runs it with or without a preview, and
 * applies the chosen parameters. RunFilterDialog chains these three steps and reports whether the
 * picture changed.
 */
#include "imaging/dialogs/run_filter_dialog.h"

namespace lumora {

std::unique_ptr<TFilterDialog> MakeFilterDialog(std::string_view name) {
  const TFilterEntry* entry = FindFilter(name);
  if (!entry) return nullptr;
  // The entry's `preview` flag decides the class. ExecuteFilterDialog later recovers the class by
  // dynamic_cast.
  if (entry->info->preview) return std::make_unique<TPreviewFilterDialog>(*entry);
  return std::make_unique<TFilterDialog>(*entry);
}

bool ExecuteFilterDialog(TFilterDialog& dialog, TPixelGraphic& picture, QWidget* owner) {
  // Only a preview dialog is given the picture, so that it can show the filter's effect on it.
  if (auto* preview = dynamic_cast<TPreviewFilterDialog*>(&dialog)) return preview->Execute(picture, owner);
  return dialog.Execute(owner);
}

void ApplyDialogFilter(const TFilterDialog& dialog, TPixelGraphic& picture) {
  ApplyFilterEntry(picture, dialog.Entry(), dialog.Values());
}

bool RunFilterDialog(QWidget* owner, TPixelGraphic& picture, const char* filterName) {
  // A null name is turned into an empty view instead of building a string_view from a null
  // pointer.
  std::unique_ptr<TFilterDialog> dialog = MakeFilterDialog(filterName ? filterName : "");
  if (!dialog || !ExecuteFilterDialog(*dialog, picture, owner)) return false;
  ApplyDialogFilter(*dialog, picture);
  return true;
}

}  // namespace lumora
