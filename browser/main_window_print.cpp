// The main window's printing commands: page setup, the folder listing and the pictures
// of the selection, each built by the print engine and shown in its preview.
#include <QStringList>

#include "browser/list_folder.h"
#include "browser/main_window.h"
#include "platform/message_box.h"
#include "printing/page_setup_form.h"
#include "printing/preview_printer.h"
#include "printing/print_commands.h"
#include "printing/printing_texts.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/status_bar.h"

namespace lumora::browser {
namespace {

constexpr int kGaugePanel = 3;  // status bar panel 4

// The gauge in panel 4 for the lifetime of the object; the plain panel comes back on
// every way out.
class TGaugeScope {
 public:
  explicit TGaugeScope(ui::TStatusBar* bar) : bar_(bar) { bar_->ShowGauge(kGaugePanel, 0); }
  ~TGaugeScope() { bar_->HideGauge(); }
  TGaugeScope(const TGaugeScope&) = delete;
  TGaugeScope& operator=(const TGaugeScope&) = delete;

 private:
  ui::TStatusBar* bar_;
};

}  // namespace

printing::TPreviewPrinter& TForm1::PrintEngine() {
  if (!printEngine_) {
    auto engine = std::make_unique<printing::TPreviewPrinter>();
    printing::ApplyMainWindowSettings(*engine);
    printing::ApplyStartDefaults(*engine, printing::LocaleIsMetric());
    printEngine_ = std::move(engine);
  }
  return *printEngine_;
}

void TForm1::SetPrintEngine(std::unique_ptr<printing::TPreviewPrinter> engine) { printEngine_ = std::move(engine); }

void TForm1::PageSetup1Click() { PrintEngine().PageSetup(this); }

void TForm1::Print1Click() {
  printing::BuildFolderListing(PrintEngine(), STV1->CurrentPath(), printing::ReportListOf(*SLV1));
  (ShowPrintPreview ? ShowPrintPreview : [this](printing::TPreviewPrinter& p) { p.ShowPreview(this); })(PrintEngine());
}

void TForm1::PrintImage1Click() {
  if (SLV1->SelectedCount() == 0) return;
  QStringList paths;
  for (const QString& name : SLV1->SelectedNames()) paths << SLV1->PathOf(name);
  printing::TPrintImagesResult result;
  {
    TGaugeScope gauge(SB1);
    result = printing::BuildImagePages(PrintEngine(), paths, IsImageFileName,
                                       [this](int percent) { SB1->ShowGauge(kGaugePanel, percent); });
  }
  if (!result.failures.isEmpty())
    platform::ShowError(QString::fromLatin1(printing::kSkippedFiles) + QLatin1Char('\n') + result.failures.join(QLatin1Char('\n')), this);
  (ShowPrintPreview ? ShowPrintPreview : [this](printing::TPreviewPrinter& p) { p.ShowPreview(this); })(PrintEngine());
}

}  // namespace lumora::browser
