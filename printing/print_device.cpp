/*
 * Supplies the sheet metrics that pages are laid out against, and prepares QPrinter objects for
 * jobs. The fixed device derives both from a given portrait sheet. The system device sets up a
 * high-resolution QPrinter through the same Configure that real jobs use and reads its page
 * layout, so preview pages and printed pages share one sheet. It caches those reads per
 * orientation until Refresh, which SelectPrinter calls.
 */
#include "printing/print_device.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace lumora::printing {
namespace {

QPageLayout::Orientation QtOrientation(TPrinterOrientation o) {
  return o == TPrinterOrientation::poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

TDeviceMetrics MetricsOf(QPrinter& printer) {
  const int res = printer.resolution();
  const QRect full = printer.pageLayout().fullRectPixels(res);
  const QRect paint = printer.pageLayout().paintRectPixels(res);
  TDeviceMetrics m{res, res, full.width(), full.height(), paint.left(), paint.top()};
  // A layout with no resolution or size falls back to a 600-ppi Letter sheet rather than giving
  // zero-sized pages.
  if (m.PX <= 0 || m.PW <= 0 || m.PH <= 0) m = LetterMetrics(600);
  return m;
}

}  // namespace

TDeviceMetrics TFixedPrintDevice::Metrics(TPrinterOrientation orientation) {
  return orientation == TPrinterOrientation::poLandscape ? Turned(portrait_) : portrait_;
}

void TFixedPrintDevice::Configure(QPrinter& printer, TPrinterOrientation orientation) {
  printer.setFullPage(true);
  printer.setResolution(portrait_.PX);
  // The page size in points comes from the pixel sheet: 5100 / 600 * 72 = 612 by 6600 / 600 * 72 =
  // 792 for the default Letter metrics.
  const QPageSize size(QSizeF(double(portrait_.PW) / portrait_.PX * 72.0, double(portrait_.PH) / portrait_.PY * 72.0),
                       QPageSize::Point, QString(), QPageSize::FuzzyMatch);
  printer.setPageSize(size);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  printer.setPageOrientation(QtOrientation(orientation));
}

bool LocaleIsMetric() { return QLocale::system().measurementSystem() == QLocale::MetricSystem; }

TDeviceMetrics TSystemPrintDevice::Metrics(TPrinterOrientation orientation) {
  std::optional<TDeviceMetrics>& cached = cached_[orientation == TPrinterOrientation::poLandscape ? 1 : 0];
  if (!cached) {
    QPrinter printer(QPrinter::HighResolution);
    Configure(printer, orientation);
    cached = MetricsOf(printer);
  }
  return *cached;
}

void TSystemPrintDevice::SelectPrinter(const QString& name, const QPageSize& paper) {
  printerName_ = name;
  paper_ = paper;
  Refresh();
}

void TSystemPrintDevice::Configure(QPrinter& printer, TPrinterOrientation orientation) {
  // An empty name gives a null QPrinterInfo, which sends the lookup to the default printer, just
  // as a name that no longer exists does.
  QPrinterInfo info = printerName_.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(printerName_);
  if (info.isNull()) info = QPrinterInfo::defaultPrinter();  // a chosen printer that has gone away
  if (info.isNull() || QPrinterInfo::availablePrinters().isEmpty()) {
    // No printer: the virtual 600-dpi PDF sheet.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(LocaleIsMetric() ? QPageSize::A4 : QPageSize::Letter));
  } else {
    printer.setPrinterName(info.printerName());
    // QPrinter keeps the paper it started with (A4) where the printer has it too; the
    // printer's own paper is what its user loaded.
    if (info.defaultPageSize().isValid()) printer.setPageSize(info.defaultPageSize());
  }
  // A paper chosen through SelectPrinter overrides both the printer's own paper and the PDF sheet.
  if (paper_.isValid()) printer.setPageSize(paper_);
  printer.setFullPage(true);
  printer.setPageOrientation(QtOrientation(orientation));
}

std::shared_ptr<TPrintDevice> SystemPrintDevice() { return std::make_shared<TSystemPrintDevice>(); }

}  // namespace lumora::printing
