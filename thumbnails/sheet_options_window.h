#pragma once
// "ThumbLumo Options": the sheet creator's options on four tabs ("Basic", "Background",
// "Border FX", "Title/Footer"), read when a sheet is generated. Not stored between runs.
#include <QColor>
#include <QString>
#include <QWidget>

#include "thumbnails/engine/thumbnail_sheet.h"
#include "thumbnails/sheet_texts.h"

class QCheckBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace lumora::thumbnails {

class TfrmThumbLumoOptions : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmThumbLumoOptions(QWidget* owner);

  // The size field's number, or -1 when it is not a number from 30 to 900; an invalid
  // value is reported ("Invalid value. ..."), set back to 96 and given the focus.
  int CheckedCellSize();
  // The options as they stand (the size field as CheckedCellSize leaves it).
  thumbs::TSheetOptions SheetOptions() const;
  TSheetTexts Texts() const;  // without the names
  bool UseBackgroundImage() const;
  QString BackgroundImage() const;

  QLineEdit* edSize = nullptr;
  QSpinBox* seCols = nullptr;
  QSpinBox* seHSpace = nullptr;
  QSpinBox* seVSpace = nullptr;
  QPushButton* btnBackground = nullptr;
  QPushButton* btnTextColor = nullptr;
  QCheckBox* cbFilenames = nullptr;
  QCheckBox* cbSharpen = nullptr;
  QSlider* tbSharpen = nullptr;
  QCheckBox* cbUseImage = nullptr;
  QLineEdit* edImage = nullptr;
  QCheckBox* cbBorder = nullptr;
  QPushButton* btnBorderColor = nullptr;
  QCheckBox* cbShadow = nullptr;
  QCheckBox* cbBevel = nullptr;
  QCheckBox* cbTitle = nullptr;
  QLineEdit* edTitle = nullptr;
  QFontComboBox* cbTitleFont = nullptr;
  QSpinBox* seTitleSize = nullptr;
  QPushButton* btnTitleColor = nullptr;
  QCheckBox* cbFooter = nullptr;
  QLineEdit* edFooter = nullptr;
  QFontComboBox* cbFooterFont = nullptr;
  QSpinBox* seFooterSize = nullptr;
  QPushButton* btnFooterColor = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BasicTab();
  QWidget* BackgroundTab();
  QWidget* BorderTab();
  QWidget* TitleFooterTab();
  QPushButton* ColorButton(const char* name, const QString& caption, QColor colour);
  void ChooseBackgroundImage();
};

// The colour a colour button shows.
QColor ButtonColor(const QPushButton* button);

}  // namespace lumora::thumbnails
