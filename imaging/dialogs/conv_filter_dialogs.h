#pragma once
// The dialogs of the kernel presets (sharpen, detail, smooth, contour, blur), without a
// preview: slider row 1 is the standard deviation (the radius for blur), row 2 the
// strength in percent; contour adds white or black background. The distribution's
// shape and the distance weighting are set by the program that owns the dialog.
#include "imaging/dialogs/filter_dialog.h"
#include "imaging/processing/conv_filter.h"

namespace lumora {

class TConvFilterDialog : public TFilterDialog {
  Q_OBJECT

 public:
  TConvFilterDialog(std::string_view filterName, QObject* owner);
  // Slider row 2's position.
  int Percent() const { return Sliders[1].Position; }
  void SetPercent(double v) { SetValue("strength", v); }
};

// Sharpen, detail, smooth and contour: a kernel from a distribution.
class TDistributionFilterDialog : public TConvFilterDialog {
  Q_OBJECT

 public:
  using TConvFilterDialog::TConvFilterDialog;
  TDistributionShape DistributionShape() const { return TDistributionShape(int(Value("shape"))); }
  void SetDistributionShape(TDistributionShape shape) { SetValue("shape", double(shape)); }
  bool UseDistance() const { return Value("distance") != 0; }
  void SetUseDistance(bool on) { SetValue("distance", on ? 1 : 0); }
  // Row 1's position · 0.01; setting clamps to 0.4..1.3.
  double StdDeviation() const { return Sliders[0].Position * 0.01; }
  void SetStdDeviation(double v) { SetValue("sigma", v); }
};

class TSharpenFilterDialog : public TDistributionFilterDialog {
  Q_OBJECT

 public:
  explicit TSharpenFilterDialog(QObject* owner = nullptr) : TDistributionFilterDialog("sharpen", owner) {}
};

class TDetailFilterDialog : public TDistributionFilterDialog {
  Q_OBJECT

 public:
  explicit TDetailFilterDialog(QObject* owner = nullptr) : TDistributionFilterDialog("detail", owner) {}
};

class TSmoothFilterDialog : public TDistributionFilterDialog {
  Q_OBJECT

 public:
  explicit TSmoothFilterDialog(QObject* owner = nullptr) : TDistributionFilterDialog("smooth", owner) {}
};

class TContourFilterDialog : public TDistributionFilterDialog {
  Q_OBJECT

 public:
  explicit TContourFilterDialog(QObject* owner = nullptr) : TDistributionFilterDialog("contour", owner) {}
  // The second radio button: lines on black.
  bool BlackBk() const { return Radios.SecondChecked; }
  void SetBlackBk(bool on) { SetValue("background", on ? 1 : 0); }
};

class TBlurFilterDialog : public TConvFilterDialog {
  Q_OBJECT

 public:
  explicit TBlurFilterDialog(QObject* owner = nullptr) : TConvFilterDialog("blur", owner) {}
  // Row 1's position · 0.01; setting clamps to 0.5..5.
  double Radius() const { return Sliders[0].Position * 0.01; }
  void SetRadius(double v) { SetValue("radius", v); }
};

}  // namespace lumora
