#include "imaging/dialogs/run_filter_dialog.h"

#include "imaging/dialogs/conv_filter_dialogs.h"
#include "imaging/dialogs/point_filter_dialogs.h"

namespace lumora {

std::unique_ptr<TFilterDialog> MakeFilterDialog(std::string_view name) {
  if (name == "rgb") return std::make_unique<TRGBFilterDialog>();
  if (name == "cmy") return std::make_unique<TCMYFilterDialog>();
  if (name == "ycbcr") return std::make_unique<TYCbCrFilterDialog>();
  if (name == "hls") return std::make_unique<THLSFilterDialog>();
  if (name == "hsv") return std::make_unique<THSVFilterDialog>();
  if (name == "bcg") return std::make_unique<TBCGFilterDialog>();
  if (name == "grayscale") return std::make_unique<TGrayScaleFilterDialog>();
  if (name == "negative") return std::make_unique<TNegativeFilterDialog>();
  if (name == "sharpen") return std::make_unique<TSharpenFilterDialog>();
  if (name == "detail") return std::make_unique<TDetailFilterDialog>();
  if (name == "smooth") return std::make_unique<TSmoothFilterDialog>();
  if (name == "contour") return std::make_unique<TContourFilterDialog>();
  if (name == "blur") return std::make_unique<TBlurFilterDialog>();
  return nullptr;
}

bool ExecuteFilterDialog(TFilterDialog& dialog, TPixelGraphic& picture, QWidget* owner) {
  if (auto* preview = dynamic_cast<TPreviewFilterDialog*>(&dialog)) return preview->Execute(picture, owner);
  return dialog.Execute(owner);
}

void ApplyDialogFilter(TFilterDialog& dialog, TPixelGraphic& picture) {
  TPGFilter& filter = dialog.Filter();
  if (filter.IsPointFilter()) {
    picture.ApplyFilter(filter, picture);
    return;
  }
  TPixelGraphic source;
  source.Assign(&picture);
  picture.ApplyFilter(filter, source);
}

bool RunFilterDialog(QWidget* owner, TPixelGraphic& picture, const char* filterName) {
  std::unique_ptr<TFilterDialog> dialog = MakeFilterDialog(filterName ? filterName : "");
  if (!dialog || !ExecuteFilterDialog(*dialog, picture, owner)) return false;
  ApplyDialogFilter(*dialog, picture);
  return true;
}

}  // namespace lumora
