#pragma once
// "Frame Setup" (TfAPrefs): the album's page layout on the "Images" tab and its captions
// on the "Captions" tab. The dialog edits a copy of the album maker's Frame Setup model;
// every change goes through the model's rules and the controls then show the model, so
// a caption that needs room raises the border before the user's eyes. Its one button is
// OK; however it closes, the caller takes Setup() and stores it.
#include <QDialog>

#include "albums/frame_setup.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumora::albums {

class TfAPrefs : public QDialog {
  Q_OBJECT
 public:
  explicit TfAPrefs(const TFrameSetup& setup, QWidget* parent = nullptr);
  const TFrameSetup& Setup() const { return setup_; }

  QTabWidget* PageControl1 = nullptr;
  QSpinBox* ColumnsEdit = nullptr;
  QSpinBox* RowsEdit = nullptr;
  QSpinBox* BorderEdit = nullptr;
  QCheckBox* FramesCheck = nullptr;
  QLabel* PerSheetLabel = nullptr;
  QComboBox* EffectCombo = nullptr;
  QComboBox* QualityCombo = nullptr;
  QButtonGroup* CaptionGroup = nullptr;
  QLineEdit* CustomEdit = nullptr;
  QButtonGroup* PlacementGroup = nullptr;
  QGroupBox* PositionBox = nullptr;
  QButtonGroup* PositionGroup = nullptr;
  QCheckBox* TransparentCheck = nullptr;
  QPushButton* ColorButton = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildImagesTab(QWidget* page);
  void BuildCaptionsTab(QWidget* page);
  // The controls show the model (signals blocked, so showing changes nothing).
  void ShowSetup();
  void ChangeColor();

  TFrameSetup setup_;
};

}  // namespace lumora::albums
