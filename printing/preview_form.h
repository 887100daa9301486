#pragma once
// The preview window: the engine's pages on a white panel in a dark field, with the zoom
// and hand tools, fit modes, the zoom list, page navigation, printing and "Save as PDF...".
#include <QDialog>

#include <functional>
#include <optional>

#include "imaging/view/zoom_steps.h"
#include "printing/print_rules.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace lumora::printing {

class TPreviewPrinter;

// "Go to Page Number": a number box from 1 to the page count.
class TGoPageForm : public QDialog {
  Q_OBJECT
 public:
  TGoPageForm(int current, int maximum, QWidget* parent = nullptr);
  QSpinBox* PageEdit;
};

class TPreviewForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPreviewForm(TPreviewPrinter& printer, QWidget* parent = nullptr);
  ~TPreviewForm() override;

  // Tool bar.
  QToolButton *ZoomTool, *HandTool, *FitPageBut, *FitWidthBut;
  QToolButton *PrintBut, *NextBut, *PrevBut, *CloseBut, *SavePdfBut;
  QComboBox* ZoomList;
  // Page area.
  QScrollArea* PageArea;
  QWidget* Field;
  QWidget* PagePanel;  // the white page panel
  // Status bar.
  QLabel *PageLabel, *ZoomLabel;
  QToolButton *FirstPageBut, *PrevPageBut, *NextPageBut, *LastPageBut, *GoPageBut;

  int CurrentPage() const { return page_; }
  double Zoom() const { return zoom_; }
  void SetPage(int index);
  // Screen pixels per inch used for the real-size zoom (the screen's, or a test's).
  void SetScreenPpi(double ppi);
  double ScreenPpi() const { return screenPpi_; }
  // The zoom list's choice at `index` (fit modes, custom, percentages).
  void ZoomListChange(int index);
  // A click of the zoom tool at `pos` in the page panel.
  void ZoomClick(QPoint pos, Qt::MouseButtons buttons);
  // Ctrl + wheel: `steps` zoom steps with the page point under `at` (a page-area viewport
  // point) kept there.
  void WheelZoom(int steps, QPoint at);
  void Relayout();
  void GoPageClick();
  void SavePdfClick();
  void PrintClick();

  // Replaceable for tests: the go-to-page question (nothing when cancelled) and the
  // PDF file name (empty when cancelled).
  std::function<std::optional<int>(int current, int maximum)> AskPage;
  std::function<QString()> AskPdfPath;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TDeviceMetrics PageMetrics() const;
  void UpdateButtons();
  void ApplyTool();

  TPreviewPrinter& printer_;
  int page_ = 0;
  double zoom_ = 1.0;
  double screenPpi_ = 96.0;
  QPoint dragStart_;
  bool dragging_ = false;
  TWheelSteps wheelSteps_;
};

// The zoom tool's cursor: a magnifier.
QCursor ZoomCursor();

}  // namespace lumora::printing
