#pragma once
// "File Search": finds files whose names match a mask in the main window's folder and
// its subfolders (where the window was opened from one), on one drive or on all of them,
// optionally within a range of sizes and of modification dates, and lists their full
// paths; a double click shows the file in the main window. The walk runs
// on a worker (fileops::TSearchRun); a timer hands its results to the sorted list in
// batches (TSearchResults), so the window stays responsive without pumping events, and
// Stop or Escape ends the search at once with what was found.
#include <QWidget>

#include <memory>

#include "browser/search_window_rules.h"
#include "ui/tool_window.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTimer;

namespace lumora::fileops {
class TSearchRun;
}
namespace lumora::ui {
class TStatusBar;
}

namespace lumora::browser {

class TSearchResults;

class TfSearch : public QWidget {
  Q_OBJECT
 public:
  explicit TfSearch(const ui::TToolInputs& inputs);
  ~TfSearch() override;
  void Present(const ui::TToolInputs& inputs);

  // The drives offered (tests set their own before a search).
  void SetDrives(const QList<TMountedVolume>& drives);
  bool Searching() const { return run_ != nullptr; }

  void RG1Click();
  void btnFindClick();
  void btnStopClick();
  void ListBox1DblClick();

  QRadioButton* InFolder = nullptr;  // the main window's folder, the default where there is one
  QRadioButton* AllDrives = nullptr;
  QRadioButton* SelectedDrive = nullptr;
  QComboBox* DriveComboBox1 = nullptr;
  QLineEdit* SearchFor = nullptr;
  QCheckBox* BySize = nullptr;
  QSpinBox* MinSize = nullptr;  // KB
  QSpinBox* MaxSize = nullptr;
  QCheckBox* ByDate = nullptr;
  QDateEdit* DateFrom = nullptr;
  QDateEdit* DateTo = nullptr;
  QPushButton* btnFind = nullptr;
  QPushButton* btnStop = nullptr;
  QListView* ListBox1 = nullptr;
  TSearchResults* Results = nullptr;  // what ListBox1 shows
  ui::TStatusBar* SB1 = nullptr;

 signals:
  void SearchEnded();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Poll();
  void Finish();
  void SetFolder(const QString& folder);
  void RangesChanged();

  ui::TToolInputs inputs_;
  QList<TMountedVolume> drives_;
  QString folder_;
  std::unique_ptr<fileops::TSearchRun> run_;
  QTimer* poll_ = nullptr;
  bool capacityShown_ = false;
};

}  // namespace lumora::browser
