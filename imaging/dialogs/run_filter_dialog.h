#pragma once
// Opening a filter dialog by the filter's name, and applying what the user chose: the
// one call the editor's Filters menu and the demo programs need.
#include <QWidget>
#include <memory>
#include <string_view>

#include "imaging/core/pixel_graphic.h"
#include "imaging/dialogs/filter_dialog.h"

namespace lumora {

// A new dialog of the named filter (the names of FilterEntries()): with a preview where
// the filter's table asks for one. Null for an unknown name.
std::unique_ptr<TFilterDialog> MakeFilterDialog(std::string_view filterName);

// Runs the dialog over `owner`, with a preview of `picture` where the dialog has one;
// true when the user chose OK.
bool ExecuteFilterDialog(TFilterDialog& dialog, TPixelGraphic& picture, QWidget* owner);

// Filters the picture with the dialog's parameters (ApplyFilterEntry): a point filter in
// place, a kernel from a copy of the picture. The picture keeps its colour resolution.
void ApplyDialogFilter(const TFilterDialog& dialog, TPixelGraphic& picture);

// Opens the named filter's dialog; on OK filters the picture and returns true. An
// unknown name returns false.
bool RunFilterDialog(QWidget* owner, TPixelGraphic& picture, const char* filterName);

}  // namespace lumora
