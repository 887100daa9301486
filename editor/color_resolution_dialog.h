#pragma once
// "Color Resolution" (frmColorRez): the bit depth, the palette of each depth, the colour
// counts of the optimised palettes, dithering and RGB weighting. Picking a palette picks
// its depth; editing a count picks that depth's optimised palette; OK is enabled only
// while both counts are valid. Controls carry their names as object names.
#include <QDialog>

#include "editor/editor_rules.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumora::editor {

class TfrmColorRez : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmColorRez(QWidget* parent = nullptr);

  // The control of a choice (its palette button; the 24-bit depth button for true colour).
  QRadioButton* ChoiceButton(TColorRezChoice choice) const;
  QRadioButton* DepthButton(int bitCount) const;
  QLineEdit* Count4Edit() const { return count4_; }
  QLineEdit* Count8Edit() const { return count8_; }
  QCheckBox* IncludeSystemColors() const { return includeSys_; }
  QCheckBox* Dithering() const { return dithering_; }
  QCheckBox* RGBWeighting() const { return weighting_; }
  QPushButton* OkButton() const { return ok_; }

  // The checked depth with its checked palette.
  TColorRezChoice Choice() const;
  // What the new picture gets (valid while OK is enabled).
  TColorRezPlan Plan() const;

 private:
  void UpdateOk();

  QButtonGroup* depths_;
  QButtonGroup* palettes_[3];  // 1, 4, 8 bits
  QRadioButton* choiceButtons_[int(TColorRezChoice::TrueColor24) + 1] = {};
  QLineEdit* count4_;
  QLineEdit* count8_;
  QCheckBox* includeSys_;
  QCheckBox* dithering_;
  QCheckBox* weighting_;
  QPushButton* ok_;
};

}  // namespace lumora::editor
