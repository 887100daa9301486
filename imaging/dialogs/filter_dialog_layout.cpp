/*
 * Computes fixed pixel geometry for the filter dialogs from a shape that says which of three
 * slider rows, the check box, the radios and the preview are present. LayoutFilterDialog puts the
 * rows at fixed tops and takes the client width from the first row's label and value widths. It
 * then stacks the separator and a centred OK/Cancel pair under the lowest part shown. ScaleLayout
 * rescales a finished layout, and ReducedSourceSize separately fits a picture size into the
 * preview box.
 */
#include "imaging/dialogs/filter_dialog_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumora {
namespace {

constexpr int kSliderWidth = 240, kSliderHeight = 32;
constexpr int kEndTextWidth = 80;
constexpr int kRowTops[3] = {10, 60, 110};
constexpr int kButtonWidth = 85, kButtonHeight = 24;
constexpr int kCheckBoxWidth = 140;
constexpr int kRadioWidth = 100;
constexpr int kPreviewTop = 12;

}  // namespace

TFilterDialogLayout LayoutFilterDialog(const TFilterDialogShape& shape) {
  TFilterDialogLayout l;
  const auto& first = shape.Rows[0];
  // The first row decides the margin: 10 when it shows, 40 otherwise, which gives a width of
  // 2*40+140 = 220 with no first row.
  const int m = l.Margin = first.Visible ? 10 : 40;
  // The label, slider (240) and value columns sit between two margins, and a preview adds 150: 140
  // for its box and a 10-pixel gap. For example, labels 60 and values 40 give 10+60+40+10+240 =
  // 360, or 510 with a preview.
  if (first.Visible)
    l.ClientWidth = m + first.LabelWidth + first.ValueWidth + m + (shape.Preview ? 390 : 240);
  else
    l.ClientWidth = 2 * m + 140;

  for (int k = 0; k < 3; ++k) {
    const auto& row = shape.Rows[k];
    // Hidden rows keep zero rectangles, which ScaleLayout maps to zero.
    if (!row.Visible) continue;
    const int t = kRowTops[k];
    const int x = m + row.LabelWidth;
    TSliderRowLayout& r = l.Rows[k];
    r.Slider = {x, t, kSliderWidth, kSliderHeight};
    r.Caption = {m, t + 6, row.LabelWidth, kDialogTextHeight};
    // The three end texts split the 240-pixel slider into 80-pixel thirds directly under it, at t
    // + 32.
    r.MinText = {x, t + kSliderHeight, kEndTextWidth, kDialogTextHeight};
    r.MidText = {x + kEndTextWidth, t + kSliderHeight, kEndTextWidth, kDialogTextHeight};
    r.MaxText = {x + 2 * kEndTextWidth, t + kSliderHeight, kEndTextWidth, kDialogTextHeight};
    r.Value = {x + kSliderWidth, t + 6, row.ValueWidth, kDialogTextHeight};
  }

  // The box is right-aligned to the margin, so with the widths above it starts at 510-10-140 =
  // 360, ten pixels right of the value label.
  if (shape.Preview)
    l.Preview = {l.ClientWidth - m - kFilterPreviewBox, kPreviewTop, kFilterPreviewBox, kFilterPreviewBox};
  if (shape.CheckBox) l.CheckBox = {m, 160, kCheckBoxWidth, kDialogToggleHeight};
  if (shape.Radios) {
    // The radios move up to 115 when the third row is hidden.
    const int top = shape.Rows[2].Visible ? 160 : 115;
    l.Radio1 = {m + first.LabelWidth + 6, top, kRadioWidth, kDialogToggleHeight};
    l.Radio2 = {m + first.LabelWidth + 112, top, kRadioWidth, kDialogToggleHeight};
    if (shape.GroupCaption) l.GroupCaption = {m, 161, first.LabelWidth, kDialogTextHeight};
  }

  // The separator sits under the lowest part shown; later rules win.
  int separator = 10;
  // With the second row shown, the separator goes 10 below its end texts: 92 + 13 + 10 = 115.
  if (shape.Rows[1].Visible) separator = l.Rows[1].MinText.Top + kDialogTextHeight + 10;
  if (shape.Preview) separator = 160;
  // Radios under the third row give 160+17+10 = 187, and 142 without that row.
  if (shape.Radios) separator = l.Radio1.Top + kDialogToggleHeight + 10;
  if (shape.CheckBox) separator = l.CheckBox.Top + kDialogToggleHeight + 10;
  l.Separator = {5, separator, l.ClientWidth - 10, 2};

  // The buttons sit 12 below the separator. OK spans centre-95..centre-10 and Cancel
  // centre+10..centre+95, a symmetric pair with a 20-pixel gap. For example, separator 115 gives
  // buttons at 127 and a client height of 161.
  const int buttonTop = separator + 12;
  l.OK = {l.ClientWidth / 2 - 95, buttonTop, kButtonWidth, kButtonHeight};
  l.Cancel = {l.ClientWidth / 2 + 10, buttonTop, kButtonWidth, kButtonHeight};
  l.ClientHeight = buttonTop + kButtonHeight + 10;
  return l;
}

TFilterDialogLayout ScaleLayout(const TFilterDialogLayout& l, double scale) {
  auto px = [scale](int v) { return int(std::lround(v * scale)); };
  // Edges are scaled, not sizes, so neighbours that touch keep touching.
  auto rect = [&](const TDialogRect& r) {
    const int left = px(r.Left), top = px(r.Top);
    // At scale 1.5, a rect at left 10 with width 85 becomes left 15 and right lround(142.5) = 143,
    // so width 128; a neighbour starting at 95 also starts at 143.
    return TDialogRect{left, top, px(r.Left + r.Width) - left, px(r.Top + r.Height) - top};
  };
  TFilterDialogLayout s = l;
  s.Margin = px(l.Margin);
  s.ClientWidth = px(l.ClientWidth);
  s.ClientHeight = px(l.ClientHeight);
  for (int k = 0; k < 3; ++k) {
    const TSliderRowLayout& r = l.Rows[k];
    s.Rows[k] = {rect(r.Caption), rect(r.Slider), rect(r.Value), rect(r.MinText), rect(r.MidText), rect(r.MaxText)};
  }
  for (auto [from, to] : {std::pair{&l.Preview, &s.Preview}, {&l.CheckBox, &s.CheckBox}, {&l.Radio1, &s.Radio1},
                          {&l.Radio2, &s.Radio2}, {&l.GroupCaption, &s.GroupCaption}, {&l.Separator, &s.Separator},
                          {&l.OK, &s.OK}, {&l.Cancel, &s.Cancel}})
    *to = rect(*from);
  s.Separator.Height = l.Separator.Height;  // a line stays a line
  return s;
}

TPreviewSize ReducedSourceSize(int width, int height, int boxWidth, int boxHeight) {
  // An empty source gives 0 by 0 before the box is looked at, and an empty box gives the 1-by-1
  // minimum.
  if (width <= 0 || height <= 0) return {0, 0};
  if (boxWidth <= 0 || boxHeight <= 0) return {1, 1};
  if (width <= boxWidth && height <= boxHeight) return {width, height};
  TPreviewSize s;
  // Compared as products: exact where the quotients could round alike.
  if (double(width) * boxHeight > double(boxWidth) * height) {
    // The source is relatively wider than the box, so its width fills the box. For example,
    // 400x300 into 140x140: 400*140 > 140*300, giving 140 by nearbyint(300*140/400) = 105.
    s.Width = boxWidth;
    s.Height = int(std::nearbyint(double(height) * boxWidth / width));
  } else {
    s.Height = boxHeight;
    s.Width = int(std::nearbyint(double(width) * boxHeight / height));
  }
  // This catches a side that rounded to 0; for example, 1000x1 into 140x140 gives 140 by 1.
  s.Width = std::max(s.Width, 1);
  s.Height = std::max(s.Height, 1);
  return s;
}

}  // namespace lumora
