#pragma once
// The print engine: a document is a list of recorded pages drawn in device pixels; the
// preview shows them, and they go to a printer or a PDF file from there. Nothing is
// printed without the preview.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "printing/page_recording.h"
#include "printing/print_device.h"
#include "printing/report_list.h"
#include "printing/text_options.h"

class QPrinter;
class QProgressBar;
class QWidget;

namespace lumora::printing {


class TPreviewPrinter {
 public:
  // `device` nullptr: the system device (the default printer or the virtual PDF sheet).
  explicit TPreviewPrinter(std::shared_ptr<TPrintDevice> device = nullptr);
  ~TPreviewPrinter();
  TPreviewPrinter(const TPreviewPrinter&) = delete;
  TPreviewPrinter& operator=(const TPreviewPrinter&) = delete;

  // Settings.
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  TTextOptions TextOptions;
  TUnits Units() const { return units_; }
  void SetUnits(TUnits units);
  double Factor() const { return factor_; }

  // Building a document.
  void BeginDoc();
  void NewPage();
  TPageCanvas& PageCanvas();
  // One line of text with its top at `y`; `font` nullptr keeps the canvas's font.
  void DrawAlignedText(int y, TAlignment alignment, const TPrintFont* font, const QString& text);
  void DrawHeaderFooter(int pageNumber);
  void EndDoc();

  int PageCount() const { return int(pages_.size()); }
  const TPageRecording& Page(int index) const { return pages_.at(std::size_t(index)); }

  const TDeviceMetrics& Metrics() const { return metrics_; }
  TPrintDevice& Device() { return *device_; }
  int UnitsToPixelsX(double units) const;
  int UnitsToPixelsY(double units) const;
  double PixelsToUnitsY(int pixels) const;

  // Lays `list` out as a table with a header row on as many pages as it needs; the
  // progress bar (optional) counts the rows. An empty list gives no pages.
  void PrintListView(const TReportList& list, QProgressBar* progress = nullptr);

  // Output. A print job of pages first..last (from 0) on `printer`, each page scaled
  // from its recorded size onto the sheet; false (with the reason in `error`) when the
  // printer refused.
  bool PrintPages(QPrinter& printer, int first, int last, QString* error = nullptr);
  // The print dialog with the page range 1..PageCount, then one job per copy. True when
  // printing took place; a failure is reported through the message seam.
  bool PrintWithDialog(QWidget* parent);
  // Replaceable for tests: runs the dialog on `printer`; true when accepted.
  std::function<bool(QPrinter& printer, QWidget* parent, int pageCount)> RunPrintDialog;
  // Replaceable for tests: one print job (defaults to PrintPages).
  std::function<bool(QPrinter& printer, int first, int last, QString* error)> PrintJob;

  // Every page to a PDF at `path`, written through a temporary file in the same folder
  // and renamed over the target only after success. False with the reason in `error`.
  bool SaveAsPdf(const QString& path, QString* error = nullptr) const;

  // The preview window, modal, on page 1.
  void ShowPreview(QWidget* parent);
  // The page setup dialog for this engine, modal; true for OK.
  bool PageSetup(QWidget* parent);

 private:
  void ReadMetrics();

  std::shared_ptr<TPrintDevice> device_;
  TUnits units_ = TUnits::unInches;
  double factor_ = 1.0;
  TDeviceMetrics metrics_;
  std::vector<TPageRecording> pages_;
  std::unique_ptr<TPageCanvas> canvas_;
  bool pageUsed_ = false;
};

// The settings the main window's and the album maker's engines start with.
void ApplyMainWindowSettings(TPreviewPrinter& printer);
void ApplyAlbumSettings(TPreviewPrinter& printer);
// First run where the locale measures in metric units: centimetres, the margins turned
// into the same lengths in centimetres (1.0 inch -> 2.54).
void ApplyMetricUnits(TPreviewPrinter& printer);

}  // namespace lumora::printing
