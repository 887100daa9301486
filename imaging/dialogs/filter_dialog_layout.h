#pragma once
// Geometry of the filter dialogs: where the slider rows, the check box, the radio
// buttons, the preview box and the buttons sit, in pixels of the client area, from
// which rows the dialog shows. The window code only places its controls here.
#include <array>

#include "imaging/view/file_dialog_names.h"

namespace lumora {

// What a filter dialog shows.
struct TFilterDialogShape {
  struct TRow {
    bool Visible = false;
    int LabelWidth = 0;  // the caption column
    int ValueWidth = 0;  // the value label right of the slider
  };
  std::array<TRow, 3> Rows;
  bool CheckBox = false;
  bool Radios = false;
  bool GroupCaption = false;  // a caption left of the radio buttons
  bool Preview = false;
};

struct TDialogRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TDialogRect&) const = default;
};

struct TSliderRowLayout {
  TDialogRect Caption, Slider, Value;
  TDialogRect MinText, MidText, MaxText;  // under the slider's left end, middle and right end
};

struct TFilterDialogLayout {
  int Margin = 0;
  int ClientWidth = 0, ClientHeight = 0;
  std::array<TSliderRowLayout, 3> Rows;
  TDialogRect Preview, CheckBox, Radio1, Radio2, GroupCaption, Separator, OK, Cancel;
};

// Heights the layout assumes for one line of text and for a check box or radio button.
constexpr int kDialogTextHeight = 13;
constexpr int kDialogToggleHeight = 17;
constexpr int kFilterPreviewBox = 140;

TFilterDialogLayout LayoutFilterDialog(const TFilterDialogShape& shape);

// The layout with every number multiplied by `scale` and rounded to the nearest pixel
// (the numbers above are for a font whose text lines are 13 pixels high and whose
// value texts fit their labels; larger fonts scale the whole window).
TFilterDialogLayout ScaleLayout(const TFilterDialogLayout& layout, double scale);

// Size of the preview's reduced source: the source's own size when it fits the box,
// otherwise the largest size of the source's aspect ratio that fits (the long side
// fills the box, the other is rounded to the nearest pixel, ties to even; at least 1).
// An empty source gives 0 by 0.
TPreviewSize ReducedSourceSize(int width, int height, int boxWidth, int boxHeight);

}  // namespace lumora
