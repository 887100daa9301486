#pragma once
// The dialogs of the point filters, all with a live preview: the five three-table
// filters (RGB, CMY, YCbCr, HLS, HSV), brightness/contrast/gamma, grayscale and
// negative. Each is TPreviewFilterDialog over its filter's table; the properties read
// and write the dialog's rows. Setters clamp to the row's range (hue rows wrap by whole
// turns into -180..180) and refresh the dialog's own filter.
#include "imaging/dialogs/filter_dialog.h"

namespace lumora {

// A dialog of a filter with three channel tables; rows 1, 2, 3 are the channels.
class TXXXFilterDialog : public TPreviewFilterDialog {
  Q_OBJECT

 public:
  TXXXFilterDialog(std::string_view filterName, QObject* owner);

 protected:
  int Row(int k) const { return Sliders[k].Position; }
  void SetRow(int k, int value);
};

class TRGBFilterDialog : public TXXXFilterDialog {
  Q_OBJECT

 public:
  explicit TRGBFilterDialog(QObject* owner = nullptr) : TXXXFilterDialog("rgb", owner) {}
  int Red() const { return Row(0); }
  int Green() const { return Row(1); }
  int Blue() const { return Row(2); }
  void SetRed(int v) { SetRow(0, v); }
  void SetGreen(int v) { SetRow(1, v); }
  void SetBlue(int v) { SetRow(2, v); }
};

class TCMYFilterDialog : public TXXXFilterDialog {
  Q_OBJECT

 public:
  explicit TCMYFilterDialog(QObject* owner = nullptr) : TXXXFilterDialog("cmy", owner) {}
  int Cyan() const { return Row(0); }
  int Magenta() const { return Row(1); }
  int Yellow() const { return Row(2); }
  void SetCyan(int v) { SetRow(0, v); }
  void SetMagenta(int v) { SetRow(1, v); }
  void SetYellow(int v) { SetRow(2, v); }
};

class TYCbCrFilterDialog : public TXXXFilterDialog {
  Q_OBJECT

 public:
  explicit TYCbCrFilterDialog(QObject* owner = nullptr) : TXXXFilterDialog("ycbcr", owner) {}
  int Y() const { return Row(0); }
  int Cb() const { return Row(1); }
  int Cr() const { return Row(2); }
  void SetY(int v) { SetRow(0, v); }
  void SetCb(int v) { SetRow(1, v); }
  void SetCr(int v) { SetRow(2, v); }
};

class THLSFilterDialog : public TXXXFilterDialog {
  Q_OBJECT

 public:
  explicit THLSFilterDialog(QObject* owner = nullptr) : TXXXFilterDialog("hls", owner) {}
  int H() const { return Row(0); }
  int L() const { return Row(1); }
  int S() const { return Row(2); }
  void SetH(int v) { SetRow(0, v); }
  void SetL(int v) { SetRow(1, v); }
  void SetS(int v) { SetRow(2, v); }
};

class THSVFilterDialog : public TXXXFilterDialog {
  Q_OBJECT

 public:
  explicit THSVFilterDialog(QObject* owner = nullptr) : TXXXFilterDialog("hsv", owner) {}
  int H() const { return Row(0); }
  int S() const { return Row(1); }
  int V() const { return Row(2); }
  void SetH(int v) { SetRow(0, v); }
  void SetS(int v) { SetRow(1, v); }
  void SetV(int v) { SetRow(2, v); }
};

class TBCGFilterDialog : public TPreviewFilterDialog {
  Q_OBJECT

 public:
  explicit TBCGFilterDialog(QObject* owner = nullptr);
  int Brightness() const { return Sliders[0].Position; }
  void SetBrightness(int percent) { SetValue("brightness", percent); }
  // 5^(position / 100) rounded to two decimals; setting clamps to 0.2..5.
  double Contrast() const;
  double Gamma() const;
  void SetContrast(double v) { SetValue("contrast", v); }
  void SetGamma(double v) { SetValue("gamma", v); }
  bool UseY() const { return Radios.SecondChecked; }
  void SetUseY(bool on) { SetValue("apply", on ? 1 : 0); }
};

class TGrayScaleFilterDialog : public TPreviewFilterDialog {
  Q_OBJECT

 public:
  explicit TGrayScaleFilterDialog(QObject* owner = nullptr);
  bool RGBWeighting() const { return CheckBox.Checked; }
  void SetRGBWeighting(bool on) { SetValue("weighted", on ? 1 : 0); }
};

class TNegativeFilterDialog : public TPreviewFilterDialog {
  Q_OBJECT

 public:
  explicit TNegativeFilterDialog(QObject* owner = nullptr);
};

}  // namespace lumora
