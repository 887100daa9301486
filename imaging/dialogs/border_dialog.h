#pragma once
// "Border Options": the gradient frame's width (digits only), colour (a panel that opens
// the colour dialog) and shape (rectangle or ellipse).
#include <QDialog>

#include <functional>
#include <optional>

#include "imaging/core/pg_types.h"
#include "imaging/processing/frames.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumora {

class TBorderDialog : public QDialog {
  Q_OBJECT
 public:
  // Asks for a colour starting from the given one; nullopt when cancelled.
  using TColorChooser = std::function<std::optional<TColor>(TColor current, QWidget* parent)>;
  explicit TBorderDialog(TColorChooser chooseColor, QWidget* parent = nullptr);

  QLineEdit* WidthEdit() const { return width_; }
  QPushButton* ColorPanel() const { return color_; }
  QRadioButton* EllipseButton() const { return ellipse_; }
  // The width as a whole number; nullopt when the edit is empty or not a number.
  std::optional<int> FrameWidth() const;
  TColor Color() const { return colorValue_; }
  TFrameShape Shape() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetColor(TColor color);

  TColorChooser chooseColor_;
  QLineEdit* width_;
  QPushButton* color_;
  QRadioButton* rectangle_;
  QRadioButton* ellipse_;
  TColor colorValue_ = RGBColor(255, 255, 255);
};

}  // namespace lumora
