#pragma once
// "Rotate Degrees": the angle (digits only, initially "0") and the direction.
#include <QDialog>

#include <optional>

class QLineEdit;
class QRadioButton;

namespace lumora::editor {

class TRotateDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TRotateDialog(QWidget* parent = nullptr);
  QLineEdit* AngleEdit() const { return angle_; }
  QRadioButton* CounterClockwiseButton() const { return counterClockwise_; }
  // The clockwise angle to rotate by; nullopt when the edit holds no number.
  std::optional<double> Angle() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* angle_;
  QRadioButton* clockwise_;
  QRadioButton* counterClockwise_;
};

}  // namespace lumora::editor
