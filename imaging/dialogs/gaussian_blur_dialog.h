#pragma once
// The Gaussian blur dialog, built from the blur's parameter table: "Relative Strength"
// from 0.1 to 10 (the table's dialog range, in tenths: positions 1..100, initially 30,
// shown as "3.0" until it moves). The editor blurs with the dialog's parameters. The
// dialog can be shown again: it opens with the values of its last OK.
#include <QDialog>

#include "imaging/processing/gaussian_blur.h"

class QLabel;
class QSlider;

namespace lumora {

class TParamSlider;

class TGaussianBlurDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TGaussianBlurDialog(QWidget* parent = nullptr);
  QSlider* Slider() const;
  QLabel* ValueLabel() const;
  TGaussianParams Params() const;
  double Sigma() const { return Params().Sigma; }

  // Keeps the values of an OK; any other ending brings them back.
  void done(int result) override;

 private:
  TParamSlider* strength_;
  int accepted_;
};

}  // namespace lumora
