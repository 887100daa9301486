#pragma once
// The Gaussian blur dialog: "Relative Strength" from 0.1 to 10 on a slider of 1..100
// (initially 30, shown as "3.0"); the editor blurs with Sigma = position * 0.1.
#include <QDialog>

class QLabel;
class QSlider;

namespace lumora {

class TGaussianBlurDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TGaussianBlurDialog(QWidget* parent = nullptr);
  QSlider* Slider() const { return slider_; }
  QLabel* ValueLabel() const { return value_; }
  double Sigma() const;

 private:
  QSlider* slider_;
  QLabel* value_;
};

}  // namespace lumora
