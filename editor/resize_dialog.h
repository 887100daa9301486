#pragma once
// "Resize": the old size, the new size (digits only, at least 1) and "Constrain
// Proportions", which keeps the other side in proportion when one edit is left.
#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lumora::editor {

class TResizeDialog : public QDialog {
  Q_OBJECT
 public:
  TResizeDialog(int oldWidth, int oldHeight, QWidget* parent = nullptr);
  QLineEdit* WidthEdit() const { return newWidth_; }
  QLineEdit* HeightEdit() const { return newHeight_; }
  QCheckBox* MaintainRatio() const { return ratio_; }
  // Leaving an edit: with the ratio kept, the other edit follows.
  void WidthLeft();
  void HeightLeft();
  // The entered sizes; nullopt for an edit that holds no whole number of at least 1 (OK
  // is off meanwhile).
  std::optional<int> NewWidth() const;
  std::optional<int> NewHeight() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int oldWidth_, oldHeight_;
  QLineEdit* newWidth_;
  QLineEdit* newHeight_;
  QCheckBox* ratio_;
};

}  // namespace lumora::editor
