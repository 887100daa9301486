#pragma once
// "LumoAlbum Web Publishing Wizard" (TfrmPubWizard): six pages that gather the settings of
// a web album, then publish the album maker's entries through the web publisher on a
// worker, with a progress bar; Close while publishing stops after the entry being written.
// Columns, rows, frames and the caption option are shared with the album's Frame Setup.
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "albums/frame_setup.h"
#include "formats/album_file.h"
#include "ui/tool_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;

namespace lumora::web {
struct TPublishSettings;
}

namespace lumora::tools {

class TfrmPubWizard : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmPubWizard(const ui::TToolInputs& inputs);
  ~TfrmPubWizard() override;

  // Takes the album to publish and the Frame Setup it shares (which must outlive the
  // wizard's showing), shows page 1 and copies the shared values in.
  void Present(std::vector<album::TAlbumEntry> entries, albums::TFrameSetup* setup);

  // The buttons.
  void BackClick();
  void NextClick();
  void StopPublishing();  // Close and Stop while publishing
  bool Publishing() const { return bool(run_); }
  int PageIndex() const;  // 0..5

  // The settings the pages give (the publisher's input).
  web::TPublishSettings Settings() const;

  // ---- Seams (tests answer instead of a dialog) ----
  std::function<QString(QWidget* parent, const QString& current)> AskFolder;  // "" cancels
  std::function<QString(QWidget* parent)> AskBackgroundFile;                  // "" cancels

  // ---- For tests: the parts a user sees ----
  QStackedWidget* Pages = nullptr;
  QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnClose = nullptr, *btnHelp = nullptr, *btnStop = nullptr;
  QSpinBox *seThumbSize = nullptr, *seMaxSize = nullptr, *seColumns = nullptr, *seRows = nullptr;
  QCheckBox* cbShowFrames = nullptr;
  QLabel* lblPageCount = nullptr;
  QSlider *tbQuality = nullptr, *tbSharpen = nullptr;
  QCheckBox *cbAutoSharpen = nullptr, *cbProgressive = nullptr, *cbRemoveLocation = nullptr;
  QRadioButton* rbCaptions[3] = {};
  QLineEdit* edFolder = nullptr;
  QLineEdit *edPageName = nullptr, *edTitle = nullptr, *edHeader = nullptr, *edFooter = nullptr;
  QPushButton *btnBackColor = nullptr, *btnTextColor = nullptr;
  QColor BackgroundColor() const { return background_; }
  QColor TextColor() const { return text_; }
  QCheckBox* cbBackgroundImage = nullptr;
  QLineEdit* edBackgroundImage = nullptr;
  QCheckBox* cbDisplayResults = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  struct TRun;
  QWidget* BuildPage1();
  QWidget* BuildPage2();
  QWidget* BuildPage3();
  QWidget* BuildPage4();
  QWidget* BuildPage5();
  QWidget* BuildPage6();
  void ShowPage(int index);
  void ShowPageCount();
  void SharedValueChanged();
  // Creates the web folder when it is missing; false (with the message) when it cannot.
  bool EnsureFolder(const QString& message);
  void ChooseColor(QColor& colour, QPushButton* button);
  void StartPublishing();
  void PollRun();
  void RunFinished();
  void ShowMessage(const QString& text);

  ui::TToolInputs inputs_;
  std::vector<album::TAlbumEntry> entries_;
  albums::TFrameSetup* setup_ = nullptr;
  QColor background_ = Qt::white, text_ = Qt::black;
  std::unique_ptr<TRun> run_;
  QTimer* poll_ = nullptr;
  bool closeAfterRun_ = false;
};

}  // namespace lumora::tools
