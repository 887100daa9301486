/*
 * Records printed output as page recordings and later plays them to a printer, a PDF or the
 * preview. Drawing follows BeginDoc, then PageCanvas and NewPage for each page, then EndDoc;
 * PrintListView is one complete pass of that sequence. metrics_ (sheet size and pixels per inch
 * from the device and Orientation) and factor_ (from the units) turn the TextOptions margins into
 * pixels. PrintWithDialog chooses the page range and copies and runs PrintJob, whose default is
 * PrintPages. SaveAsPdf builds the whole PDF in memory before writing the file.
 */
#include "printing/preview_printer.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>

#include <cmath>

#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "printing/printing_texts.h"

namespace lumora::printing {

TPreviewPrinter::TPreviewPrinter(std::shared_ptr<TPrintDevice> device)
    : device_(device ? std::move(device) : SystemPrintDevice()) {
  PrintJob = [this](QPrinter& printer, int first, int last, QString* error) {
    return PrintPages(printer, first, last, error);
  };
  // The metrics are read at construction, so unit conversion works before any document is started.
  ReadMetrics();
}

TPreviewPrinter::~TPreviewPrinter() = default;

void TPreviewPrinter::SetUnits(TUnits units) {
  // Units and factor are set together. Assigning units_ alone would leave the conversions using
  // the old factor.
  units_ = units;
  factor_ = UnitsFactor(units);
}

void TPreviewPrinter::ReadMetrics() { metrics_ = device_->Metrics(Orientation); }

int TPreviewPrinter::UnitsToPixelsX(double units) const { return UnitsToPixels(metrics_.PX, units, factor_); }
int TPreviewPrinter::UnitsToPixelsY(double units) const { return UnitsToPixels(metrics_.PY, units, factor_); }
double TPreviewPrinter::PixelsToUnitsY(int pixels) const { return PixelsToUnits(metrics_.PY, pixels, factor_); }

void TPreviewPrinter::BeginDoc() {
  // Dropping the canvas makes NewPage start from the default font and brush instead of the last
  // document's state.
  device_->Refresh();  // a new document reads the printer again
  canvas_.reset();
  pages_.clear();
  NewPage();
}

void TPreviewPrinter::NewPage() {
  // The metrics are read again for every page, so a change of Orientation in the middle of a
  // document gives the new page its own size.
  ReadMetrics();
  pages_.emplace_back(metrics_.PW, metrics_.PH);
  auto canvas = std::make_unique<TPageCanvas>(pages_.back(), metrics_.PY);
  if (canvas_) {
    // The drawing state carries over to the next page (fonts re-made at its resolution).
    canvas->Font = canvas_->Font;
    // A font in pixels keeps its physical size: 50 px recorded at 600 ppi becomes MulDivTrunc(50,
    // 300, 600) = 25 px on a 300 ppi page. Fonts without a pixel size, and an unknown old
    // resolution, are carried over unchanged.
    if (canvas_->PixelsPerInchY() != metrics_.PY && canvas_->PixelsPerInchY() > 0 && canvas->Font.pixelSize() > 0)
      canvas->Font.setPixelSize(int(MulDivTrunc(canvas->Font.pixelSize(), metrics_.PY, canvas_->PixelsPerInchY())));
    canvas->FontColor = canvas_->FontColor;
    canvas->Pen = canvas_->Pen;
    canvas->Brush = canvas_->Brush;
  } else {
    canvas->Font = DeviceFont(TPrintFont{}, metrics_.PY);
    canvas->Brush = Qt::NoBrush;
  }
  canvas_ = std::move(canvas);
  // A fresh page counts as unused until something asks for its canvas, so EndDoc can drop it.
  pageUsed_ = false;
}

TPageCanvas& TPreviewPrinter::PageCanvas() {
  // Asking for a canvas starts a document if none is open, and marks the current page as used.
  if (!canvas_) BeginDoc();
  pageUsed_ = true;
  return *canvas_;
}

void TPreviewPrinter::DrawAlignedText(int y, TAlignment alignment, const TPrintFont* font, const QString& text) {
  TPageCanvas& canvas = PageCanvas();
  // The caller's font and colour are restored afterwards. A null font draws with the canvas's
  // current font.
  const QFont savedFont = canvas.Font;
  const QColor savedColor = canvas.FontColor;
  if (font) {
    canvas.Font = DeviceFont(*font, metrics_.PY);
    canvas.FontColor = font->Color;
  }
  const int w = canvas.TextWidth(text);
  const int x = AlignedTextX(alignment, metrics_.PW, UnitsToPixelsX(TextOptions.MarginLeft),
                             UnitsToPixelsX(TextOptions.MarginRight), w);
  canvas.TextOut(x, y, text);
  canvas.Font = savedFont;
  canvas.FontColor = savedColor;
}

void TPreviewPrinter::DrawHeaderFooter(int pageNumber) {
  const TTextOptions& o = TextOptions;
  // Both rows come from the sheet height and the header and footer margins converted through
  // factor_.
  const auto [yh, yf] = HeaderFooterRows(metrics_.PH, metrics_.PY, o.HeaderMargin, o.FooterMargin, factor_);
  if (!o.Header.isEmpty()) DrawAlignedText(yh, o.HeaderAlign, &o.HeaderFont, o.Header);
  if (!o.Footer.isEmpty()) DrawAlignedText(yf, o.FooterAlign, &o.FooterFont, o.Footer);
  if (o.PrintPageNumber == TPrintPageNumber::pnNone) return;
  const QString text = QString::fromStdString(FormatPageNumber(o.PageNumText.toStdString(), pageNumber));
  if (!text.isEmpty())
    DrawAlignedText(o.PrintPageNumber == TPrintPageNumber::pnTop ? yh : yf, o.PageNumAlign, &o.PageNumFont, text);
}

void TPreviewPrinter::EndDoc() {
  canvas_.reset();
  // A trailing page that was never drawn on is removed. A document in which nothing was drawn ends
  // with no pages.
  if (!pages_.empty() && !pageUsed_) pages_.pop_back();
  pageUsed_ = false;
}

void TPreviewPrinter::PrintListView(const TReportList& list, QProgressBar* progress) {
  platform::WaitCursor wait;
  BeginDoc();
  int page = 0;
  const int x0 = UnitsToPixelsX(TextOptions.MarginLeft);
  const int right = metrics_.PW - UnitsToPixelsX(TextOptions.MarginRight);
  std::vector<int> widths;
  for (const TReportColumn& c : list.columns) widths.push_back(c.width);
  // The columns are fitted between the left and right margins in printer pixels.
  TListColumns columns = LayoutListColumns(widths, x0, right - x0);
  if (progress) progress->setMaximum(int(list.rows.size()));
  // -2 marks the first row. It forces a page heading but skips NewPage, because BeginDoc already
  // made the first page.
  int y = -2;
  const auto drawRow = [&](TPageCanvas& canvas, const QStringList& texts, int top, int h) {
    for (std::size_t c = 0; c < columns.left.size(); ++c) {
      const int l = columns.left[c], r = l + columns.width[c];
      // Columns without text are skipped, and texts beyond the last column are ignored.
      const QString text = int(c) < texts.size() ? texts[int(c)] : QString();
      if (text.isEmpty() || r <= l) continue;
      const int x = CellTextX(list.columns[c].alignment, l, r, canvas.TextWidth(text));
      // Each cell is clipped to its column, one pixel taller than the row.
      canvas.TextRect(QRect(l, top, r - l, h + 1), x, top, text);
    }
  };
  // With no columns nothing is drawn, and EndDoc removes the empty page.
  if (!columns.left.empty()) {
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
      if (progress) progress->setValue(int(i));
      TPageCanvas* canvas = &PageCanvas();
      // The body font is set again on every row, which also clears the bold left from the heading.
      canvas->Font = DeviceFont(TextOptions.BodyFont, metrics_.PY);
      canvas->FontColor = TextOptions.BodyFont.Color;
      const int h = canvas->TextHeight(QStringLiteral("f")) + canvas->InternalLeading() + canvas->ExternalLeading();
      // The bottom limit is the sheet height minus the bottom margin, converted through units and
      // rounded back to pixels.
      const int lb = UnitsToPixelsY(PixelsToUnitsY(metrics_.PH) - TextOptions.MarginBottom);
      // A heading starts on the first row, or when this row would cross the bottom limit.
      if (y < 0 || lb < y + h) {
        ++page;
        if (y != -2) {
          NewPage();
          canvas = &PageCanvas();
        }
        y = UnitsToPixelsY(TextOptions.MarginTop);
        DrawHeaderFooter(page);
        // The captions are drawn in bold and followed by a rule; each step moves down one row
        // height plus 5 pixels.
        canvas->Font.setBold(true);
        QStringList captions;
        for (const TReportColumn& c : list.columns) captions << c.caption;
        drawRow(*canvas, captions, y, h);
        y += h + 5;
        canvas->Line(x0, y, right, y);
        canvas->Font.setBold(TextOptions.BodyFont.Bold);
        y += h + 5;
      }
      drawRow(*canvas, list.rows[i], y, h);
      y += h;
    }
  }
  EndDoc();
  if (progress) progress->setValue(0);
}

bool TPreviewPrinter::PrintPages(QPrinter& printer, int first, int last, QString* error) {
  platform::WaitCursor wait;
  if (first < 0) first = 0;
  // With no pages, last becomes -1, so any range reports that there is nothing to print.
  if (last >= PageCount()) last = PageCount() - 1;
  if (first > last) {
    if (error) *error = QString::fromLatin1(kNothingToPrint);
    return false;
  }
  // Full-page mode measures from the sheet's corner, like the recordings, which cover the whole
  // sheet.
  printer.setFullPage(true);
  printer.setDocName(QString());
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (error) *error = QString::fromLatin1(kPrinterRefused);
    return false;
  }
  const QRect sheet = printer.pageLayout().fullRectPixels(printer.resolution());
  for (int i = first; i <= last; ++i) {
    // A failed newPage stops printing; the printer's state then decides the result.
    if (i > first && !printer.newPage()) break;
    // The recorded sheet fills the printer's sheet, whatever resolution it has now.
    Page(i).Play(painter, QRectF(0, 0, sheet.width(), sheet.height()));
  }
  const bool ok = painter.end() && printer.printerState() != QPrinter::Error;
  if (!ok && error) *error = QString::fromLatin1(kPrinterRefused);
  return ok;
}

bool TPreviewPrinter::PrintWithDialog(QWidget* parent) {
  const int count = PageCount();
  QPrinter printer(QPrinter::HighResolution);
  device_->Configure(printer, Orientation);
  printer.setFromTo(1, std::max(1, count));
  // A test can replace the dialog through RunPrintDialog.
  const bool accepted = RunPrintDialog ? RunPrintDialog(printer, parent, count) : [&] {
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, std::max(1, count));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setFromTo(1, std::max(1, count));
    return dialog.exec() == QDialog::Accepted;
  }();
  if (!accepted) return false;
  int first = 0, last = count - 1;
  // The dialog's 1-based range becomes 0-based indices: 2 to 4 becomes 1 to 3. A "to" page of 0
  // means the last page.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = printer.fromPage() - 1;
    last = (printer.toPage() > 0 ? printer.toPage() : count) - 1;
  }
  // Every copy is a job of its own.
  const int copies = std::max(1, printer.copyCount());
  // The printer is told to make one copy, and the loop sends the job once per copy instead. The
  // first failure shows its error and stops the rest.
  printer.setCopyCount(1);
  for (int copy = 0; copy < copies; ++copy) {
    QString error;
    if (!PrintJob(printer, first, last, &error)) {
      platform::ShowError(error, parent);
      return false;
    }
  }
  return true;
}

bool TPreviewPrinter::SaveAsPdf(const QString& path, QString* error) const {
  // An empty preview makes no file.
  if (pages_.empty()) {
    if (error) *error = QString::fromLatin1(kNothingToPrint);
    return false;
  }
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Lumora"));
    // With the writer's resolution equal to the sheet's horizontal pixels per inch, page sizes
    // below are given in points: 5100 px at 600 ppi is 8.5 in, or 612 pt.
    writer.setResolution(metrics_.PX);
    const auto pageSize = [&](const TPageRecording& page) {
      return QPageSize(QSizeF(double(page.Width()) / metrics_.PX * 72.0, double(page.Height()) / metrics_.PY * 72.0),
                       QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    };
    writer.setPageSize(pageSize(pages_.front()));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) {
      if (error) *error = QString::fromLatin1(kPdfFailed);
      return false;
    }
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      if (i > 0) {
        // The size is set before newPage, so the next page opens at its own recorded size.
        writer.setPageSize(pageSize(pages_[i]));
        writer.newPage();
      }
      const QRect full = writer.pageLayout().fullRectPixels(writer.resolution());
      pages_[i].Play(painter, QRectF(0, 0, full.width(), full.height()));
    }
    painter.end();
  }
  try {
    // The file is written only after the whole PDF has been made in memory. A write failure
    // arrives as an exception and becomes the error text.
    WriteFileSafely(QFile::encodeName(path).toStdString(),
                    [&](TStream& out) { out.Write(bytes.constData(), std::size_t(bytes.size())); });
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

void ApplyMainWindowSettings(TPreviewPrinter& p) {
  // The preset for the main window's reports: inches, 1-inch margins, a bold 18-point header and a
  // 10-point footer, with the page number at the bottom right.
  p.Orientation = TPrinterOrientation::poPortrait;
  p.SetUnits(TUnits::unInches);
  TTextOptions& o = p.TextOptions;
  o.MarginLeft = o.MarginTop = o.MarginRight = o.MarginBottom = 1.0;
  o.HeaderMargin = 0.5;
  o.FooterMargin = 0.75;
  o.Header.clear();
  o.HeaderAlign = TAlignment::taCenter;
  o.HeaderFont = TPrintFont{QStringLiteral("Times New Roman"), 18, Qt::black, true};
  o.Footer = QString::fromLatin1(kDirectoryReportFooter);
  o.FooterAlign = TAlignment::taLeftJustify;
  o.FooterFont = TPrintFont{QStringLiteral("Times New Roman"), 10, Qt::black, false, true};
  o.PageNumFont = o.FooterFont;
  o.PrintPageNumber = TPrintPageNumber::pnBottom;
  o.PageNumAlign = TAlignment::taRightJustify;
  o.PageNumText = QStringLiteral("Page %d");
  o.BodyFont = TPrintFont{QStringLiteral("Arial"), 10};
}

void ApplyAlbumSettings(TPreviewPrinter& p) {
  // The main window's preset without footer text, and with a centred footer alignment.
  ApplyMainWindowSettings(p);
  p.TextOptions.Footer.clear();
  p.TextOptions.FooterAlign = TAlignment::taCenter;
}

void ApplyMetricUnits(TPreviewPrinter& p) {
  // Already in centimetres: nothing to convert, so the margins are never converted twice.
  if (p.Units() == TUnits::unCentimeters) return;
  // Rounds to three decimals: 1 in gives 2.54, 0.75 in gives 1.905 and 0.5 in gives 1.27.
  const auto cm = [](double inches) { return std::nearbyint(inches * 2.54 * 1000.0) / 1000.0; };
  TTextOptions& o = p.TextOptions;
  for (double* v : {&o.MarginLeft, &o.MarginTop, &o.MarginRight, &o.MarginBottom, &o.HeaderMargin, &o.FooterMargin})
    *v = cm(*v);
  // The units change only after the margins have been converted, so the margin values and the
  // factor agree again.
  p.SetUnits(TUnits::unCentimeters);
}

}  // namespace lumora::printing
