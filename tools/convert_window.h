#pragma once
// "LumoConverter": one picture shown on the left is converted into another format beside
// it by "Convert Now!" and shown on the right. Several files dropped together are
// converted in turn with the same options on a worker, with a gauge and Stop.
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

#include "ui/tool_window.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace lumora {
class TPGImage;
}

namespace lumora::convert {
struct TBatchItem;
struct TBatchResult;
}  // namespace lumora::convert

namespace lumora::tools {

class TfrmConvert : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmConvert(const ui::TToolInputs& inputs);
  ~TfrmConvert() override;
  // With one selected file: shows it on the left and the window; otherwise says so.
  void Present(const ui::TToolInputs& inputs);

  // The left viewer loads `path`; the right one and the target are emptied.
  void SetSource(const QString& path);
  // Converts the left picture by the options; false when nothing was written.
  bool ConvertNow();
  // Converts `paths` in turn on a worker (the window's options; taken names get "!").
  void ConvertFiles(const QStringList& paths);
  bool Converting() const { return bool(batch_); }
  void StopConverting();
  void DeleteConvertedFile();

  // For tests.
  QString SourcePath() const { return source_; }
  QString TargetPath() const { return target_; }
  TPGImage* LeftViewer() const { return left_; }
  TPGImage* RightViewer() const { return right_; }
  QComboBox* Formats() const { return formats_; }
  QWidget* JpegBar() const { return jpegBar_; }
  QWidget* GifBar() const { return gifBar_; }
  QSlider* JpegQuality() const { return quality_; }
  QAction* Option(const char* objectName) const;
  QString PanelText(int index) const;
  QProgressBar* Gauge() const { return gauge_; }
  QPushButton* StopButton() const { return stop_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct TBatch;
  void BuildToolBar(QWidget* bar);
  void BuildPopups();
  void PlaceViewers();
  void FormatChosen(int index);
  void MaintainToggled(bool on);
  void SizeToFitToggled(bool on);
  void ShowTarget(const QString& path);
  void ClearTarget();
  void ShowProperties(const QString& path);
  void ShowDisplaySize();
  void PollBatch();
  void BatchFinished();

  platform::TMessageBoxes* messages_ = nullptr;
  ui::TBrowserLink* browser_ = nullptr;
  QString source_, target_;
  bool titleSwitched_ = false;
  QWidget* body_ = nullptr;
  QWidget* status_ = nullptr;
  TPGImage* left_ = nullptr;
  TPGImage* right_ = nullptr;
  QToolButton* convertButton_ = nullptr;
  QComboBox* formats_ = nullptr;
  QMenu* optionsMenu_ = nullptr;
  QMenu* leftPopup_ = nullptr;
  QMenu* rightPopup_ = nullptr;
  QWidget* jpegBar_ = nullptr;
  QSlider* quality_ = nullptr;
  QLabel* qualityValue_ = nullptr;
  QWidget* gifBar_ = nullptr;
  QCheckBox* interlaced_ = nullptr;
  QCheckBox* transparent_ = nullptr;
  QLabel* panels_[2] = {};
  QProgressBar* gauge_ = nullptr;
  QPushButton* stop_ = nullptr;
  QTimer* poll_ = nullptr;
  std::unique_ptr<TBatch> batch_;
};

}  // namespace lumora::tools
