#pragma once
// "Radial Adjustment (Barrel Distortion)": four coefficients (Outer, Middle, Inner,
// Scaling) kept in the settings store as "RAOuter", "RAMiddle", "RAInner", "RAScaling";
// "Apply" computes the adjusted picture beside the original; OK hands it to the editor.
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

#include "imaging/core/pixel_graphic.h"

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lumora {

class TPicturePane;

class TRadialDialog : public QDialog {
  Q_OBJECT
 public:
  // Where the coefficients' texts are kept between uses, and how messages are shown.
  struct TServices {
    std::function<std::optional<QString>(const QString& name)> readSetting;
    std::function<void(const QString& name, const QString& text)> writeSetting;
    std::function<void(const QString& text)> showMessage;
    std::function<void(int topic)> showHelp;  // the Help button, with kRadialHelpTopic
  };
  TRadialDialog(const TPixelGraphic& picture, TServices services, QWidget* parent = nullptr);
  // Writes the four texts back to the settings store.
  ~TRadialDialog() override;
  // A new picture to adjust, for a dialog shown again: the coefficients stay, an adjusted
  // picture of the old one goes.
  void SetPicture(const TPixelGraphic& picture);

  QLineEdit* Edit(int index) const { return edits_[index]; }  // Outer, Middle, Inner, Scaling
  QPushButton* ApplyButton() const { return apply_; }
  QComboBox* ViewBox() const { return view_; }
  TPicturePane* OriginalPane() const { return original_; }
  TPicturePane* AdjustedPane() const { return adjustedPane_; }
  bool HasAdjusted() const { return adjusted_ != nullptr; }

  // "Apply": parses the coefficients ("Invalid values entered!" when one is not a
  // number, nothing else changes) and computes the adjusted picture.
  void Apply();
  // What OK does in the editor: without an adjusted picture the "Apply" message and
  // false; otherwise `shown` becomes the adjusted picture, the dialog keeps none, true.
  bool TakeAdjusted(TPixelGraphic& shown);

 private:
  TServices services_;
  TPixelGraphic original;
  std::unique_ptr<TPixelGraphic> adjusted_;
  QLineEdit* edits_[4];
  QPushButton* apply_;
  QComboBox* view_;
  TPicturePane* original_;
  TPicturePane* adjustedPane_;
  QProgressBar* gauge_;
};

inline constexpr int kRadialHelpTopic = 590;

// The setting names of the four coefficients (their defaults are the table's).
inline constexpr const char* kRadialSettingNames[4] = {"RAOuter", "RAMiddle", "RAInner", "RAScaling"};

}  // namespace lumora
