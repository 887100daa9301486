#pragma once
// The device pages are laid out against. The system device is the printer the user chose
// (or the default printer when CUPS lists one), otherwise a virtual 600-dpi PDF sheet (A4
// where the locale measures in metric units, Letter elsewhere). Tests inject a fixed device.
#include <QPageSize>
#include <QString>

#include <memory>
#include <optional>

#include "printing/print_rules.h"

class QPrinter;

namespace lumora::printing {

class TPrintDevice {
 public:
  virtual ~TPrintDevice() = default;
  // The metrics for a page of `orientation`.
  virtual TDeviceMetrics Metrics(TPrinterOrientation orientation) = 0;
  // Forgets what was read, so the next Metrics asks the printer again (a new document).
  virtual void Refresh() {}
  // Prepares `printer` for a job on this device (printer name or PDF output, paper,
  // orientation, full-page coordinates).
  virtual void Configure(QPrinter& printer, TPrinterOrientation orientation) = 0;
  // The printer and paper the user chose for later documents ("Select Printer..."); a
  // device that is not a real printer keeps its sheet.
  virtual void SelectPrinter(const QString& name, const QPageSize& paper) { (void)name, (void)paper; }
};

// Fixed metrics given for the portrait sheet; a landscape page is the sheet turned.
class TFixedPrintDevice : public TPrintDevice {
 public:
  explicit TFixedPrintDevice(TDeviceMetrics portrait = LetterMetrics(600)) : portrait_(portrait) {}
  TDeviceMetrics Metrics(TPrinterOrientation orientation) override;
  void Configure(QPrinter& printer, TPrinterOrientation orientation) override;

 private:
  TDeviceMetrics portrait_;
};

// The default printer, or the virtual PDF sheet where there is none. Asking CUPS costs
// about a tenth of a second, so the metrics are kept until Refresh (each document).
class TSystemPrintDevice : public TPrintDevice {
 public:
  TDeviceMetrics Metrics(TPrinterOrientation orientation) override;
  void Configure(QPrinter& printer, TPrinterOrientation orientation) override;
  void Refresh() override { cached_[0].reset(), cached_[1].reset(); }
  // An empty name: the default printer again. A chosen printer that has gone away is
  // passed over for the default one.
  void SelectPrinter(const QString& name, const QPageSize& paper) override;

 private:
  std::optional<TDeviceMetrics> cached_[2];  // portrait, landscape
  QString printerName_;
  QPageSize paper_;
};

// True when the system locale measures in metric units (A4 paper, centimetres).
bool LocaleIsMetric();

std::shared_ptr<TPrintDevice> SystemPrintDevice();

}  // namespace lumora::printing
