#pragma once
// The device pages are laid out against. The system device is the default printer when
// CUPS lists one, otherwise a virtual 600-dpi PDF sheet (A4 where the locale measures
// in metric units, Letter elsewhere). Tests inject a fixed device.
#include <QString>

#include <memory>

#include "printing/print_rules.h"

class QPrinter;

namespace lumora::printing {

class TPrintDevice {
 public:
  virtual ~TPrintDevice() = default;
  // The metrics for a page of `orientation`, read when asked (a page start, a print job).
  virtual TDeviceMetrics Metrics(TPrinterOrientation orientation) = 0;
  // Prepares `printer` for a job on this device (printer name or PDF output, paper,
  // orientation, full-page coordinates).
  virtual void Configure(QPrinter& printer, TPrinterOrientation orientation) = 0;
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

// The default printer, or the virtual PDF sheet where there is none.
class TSystemPrintDevice : public TPrintDevice {
 public:
  TDeviceMetrics Metrics(TPrinterOrientation orientation) override;
  void Configure(QPrinter& printer, TPrinterOrientation orientation) override;
};

// True when the system locale measures in metric units (A4 paper, centimetres).
bool LocaleIsMetric();

std::shared_ptr<TPrintDevice> SystemPrintDevice();

}  // namespace lumora::printing
