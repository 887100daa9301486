#pragma once
// "File Save Options": edits the process-wide reader and writer options of the JPEG,
// PBM/PGM/PPM, TIFF, PNG, WebP and AVIF codecs. OK stores them (see save_options_rules.h for the
// order and what a number that does not convert does); Cancel changes nothing. The
// options are not kept between runs. Controls carry their names as object names.
#include <QDialog>

#include "editor/save_options_rules.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSlider;

namespace lumora::editor {

class TfrmFileSaveOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFileSaveOptions(QWidget* parent = nullptr);

  // Sets every control from these settings.
  void LoadFrom(const TCodecSettings& settings);
  // What the controls hold now.
  TSaveOptionsInputs Inputs() const;
  // Fills the controls from the current codec settings and runs the dialog; OK stores.
  // True when closed with OK.
  bool Execute();

  QSlider* QualitySlider() const { return quality_; }

 private:
  void StoreOptions();

  QButtonGroup* pxm_ = nullptr;
  QButtonGroup* compression_ = nullptr;
  QButtonGroup* colorModel_ = nullptr;
  QButtonGroup* grayscale_ = nullptr;
  QButtonGroup* byteOrder_ = nullptr;
  QButtonGroup* resUnit_ = nullptr;
  QButtonGroup* jpegRead_ = nullptr;
  QButtonGroup* jpegWrite_ = nullptr;
  QLineEdit* horizN_ = nullptr;
  QLineEdit* horizD_ = nullptr;
  QLineEdit* vertN_ = nullptr;
  QLineEdit* vertD_ = nullptr;
  QLineEdit* screenGamma_ = nullptr;
  QSlider* quality_ = nullptr;
  QCheckBox* progressive_ = nullptr;
  QCheckBox* gammaOnRead_ = nullptr;
  QCheckBox* writeGamma_ = nullptr;
  QSlider* webpQuality_ = nullptr;
  QCheckBox* webpLossless_ = nullptr;
  QSlider* avifQuality_ = nullptr;
  QSlider* avifSpeed_ = nullptr;
};

// The editor's File > "Save Options...".
void SaveOptions1Click(QWidget* owner);

}  // namespace lumora::editor
