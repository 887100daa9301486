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
  const QPageSize size(QSizeF(double(portrait_.PW) / portrait_.PX * 72.0, double(portrait_.PH) / portrait_.PY * 72.0),
                       QPageSize::Point, QString(), QPageSize::FuzzyMatch);
  printer.setPageSize(size);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  printer.setPageOrientation(QtOrientation(orientation));
}

bool LocaleIsMetric() { return QLocale::system().measurementSystem() == QLocale::MetricSystem; }

TDeviceMetrics TSystemPrintDevice::Metrics(TPrinterOrientation orientation) {
  QPrinter printer(QPrinter::HighResolution);
  Configure(printer, orientation);
  return MetricsOf(printer);
}

void TSystemPrintDevice::Configure(QPrinter& printer, TPrinterOrientation orientation) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull() || QPrinterInfo::availablePrinters().isEmpty()) {
    // No printer: the virtual 600-dpi PDF sheet.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(LocaleIsMetric() ? QPageSize::A4 : QPageSize::Letter));
  }
  printer.setFullPage(true);
  printer.setPageOrientation(QtOrientation(orientation));
}

std::shared_ptr<TPrintDevice> SystemPrintDevice() { return std::make_shared<TSystemPrintDevice>(); }

}  // namespace lumora::printing
