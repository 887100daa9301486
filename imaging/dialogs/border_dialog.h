#pragma once
// "Border Options": the gradient frame's width (digits only), colour (a panel that opens
// the colour dialog) and shape (rectangle or ellipse), starting at the frame table's
// defaults. The dialog can be shown again: it opens with the values of its last OK.
#include <QDialog>
#include <QString>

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

  // Keeps the values of an OK; any other ending brings them back.
  void done(int result) override;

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
  struct TState {
    QString width;
    TColor color;
    bool ellipse;
  };
  TState Capture() const;
  TState accepted_;
};

}  // namespace lumora
