// The editor's scanner commands. "Select..." lists the scanners (on a worker, with a busy
// indicator) and keeps the choice as the default source ("ScanDevice"); "Acquire..." opens
// it, shows the scan dialog and scans on a worker with progress and Stop, then shows the
// picture as a new, unsaved one. A failed or stopped scan leaves the picture as it was.
#include "editor/editor_scan.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QInputDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "editor/editor_texts.h"
#include "editor/editor_window.h"
#include "editor/scan_dialog.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/scanner/dib_file.h"
#include "platform/scanner/sane_source_manager.h"
#include "platform/scanner/twain_texts.h"
#include "platform/settings.h"

namespace lumora::editor {

namespace {

const QString kScanDeviceSetting = QStringLiteral("ScanDevice");

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The window of the running session: parent of the source list and the scan dialog.
QPointer<QWidget>& SessionWindow() {
  static QPointer<QWidget> window;
  return window;
}

// Runs `work` on a worker thread while a progress window keeps the program responsive; with
// `stoppable` its "Stop" sets the flag the work watches. A percent below 0 shows a busy bar.
// The window has no parent: the session disables the editor while its source is up.
void RunWithProgress(const QString& label, bool stoppable,
                     const std::function<void(const std::atomic<bool>& stop, std::atomic<int>& percent)>& work) {
  std::atomic<bool> stop{false}, done{false};
  std::atomic<int> percent{-1};
  QProgressDialog progress(label, stoppable ? QStringLiteral("Stop") : QString(), 0, 100);
  progress.setObjectName(QStringLiteral("ScanProgress"));
  progress.setWindowTitle(QApplication::applicationName());
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setMinimumDuration(0);
  if (!stoppable) progress.setCancelButton(nullptr);
  progress.setRange(0, 0);
  if (QWidget* over = SessionWindow())
    progress.move(over->geometry().center() -
                  QPoint(progress.sizeHint().width() / 2, progress.sizeHint().height() / 2));
  QObject::connect(&progress, &QProgressDialog::canceled, [&] { stop = true; });
  std::thread worker([&] {
    work(stop, percent);
    done = true;
  });
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done) loop.quit();
    if (progress.wasCanceled()) stop = true;
    const int value = percent;
    if (value >= 0 && progress.maximum() == 0) progress.setRange(0, 100);
    if (value >= 0) progress.setValue(value);
  });
  progress.show();
  poll.start(30);
  loop.exec();
  worker.join();
}

TAcquireResult ScanOnWorker(TScanDevice& device, TPixelGraphic& picture) {
  TAcquireResult result;
  RunWithProgress(QStringLiteral("Scanning..."), true, [&](const std::atomic<bool>& stop, std::atomic<int>& percent) {
    TAcquireControl control;
    control.Stop = &stop;
    control.Progress = [&percent](std::int64_t done, std::int64_t total) {
      if (total > 0) percent = int(std::min<std::int64_t>(100, done * 100 / total));
      return false;
    };
    result = AcquireImage(device, picture, control);
  });
  if (!result.Ok() && result.Status != TScanStatus::Cancelled)
    platform::MessageBoxes().Show(SessionWindow(), platform::TMessageKind::Error,
                                  texts::kUnableToAcquire + QLatin1Char('\n') + Text(result.Message));
  return result;
}

// The source list: the devices, looked for on a worker, the default one preselected.
bool ChooseSource(TScanner& scanner, std::string& chosen) {
  std::vector<TScanDeviceInfo> devices;
  TScanStatus status = TScanStatus::Good;
  RunWithProgress(QStringLiteral("Looking for scanners..."), false,
                  [&](const std::atomic<bool>&, std::atomic<int>&) { status = scanner.ListDevices(devices); });
  if (status != TScanStatus::Good || devices.empty()) {
    platform::MessageBoxes().Show(SessionWindow(), platform::TMessageKind::Error,
                                  status == TScanStatus::Good ? texts::kNoScanner : Text(ScanStatusText(status)));
    return false;
  }
  const QString current = platform::ReadSetting(kScanDeviceSetting, QString());
  QStringList items;
  int selected = 0;
  for (const TScanDeviceInfo& device : devices) {
    if (Text(device.Name) == current) selected = int(items.size());
    items << QStringLiteral("%1 %2 (%3)").arg(Text(device.Vendor), Text(device.Model), Text(device.Name));
  }
  QInputDialog dialog(SessionWindow());
  dialog.setObjectName(QStringLiteral("SelectSource"));
  dialog.setWindowTitle(texts::kSelectSource);
  dialog.setLabelText(texts::kSources);
  dialog.setComboBoxItems(items);
  dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
  dialog.setTextValue(items.value(selected));
  if (dialog.exec() != QDialog::Accepted) return false;
  const qsizetype index = items.indexOf(dialog.textValue());
  if (index < 0) return false;
  chosen = devices[std::size_t(index)].Name;
  platform::WriteSetting(kScanDeviceSetting, Text(chosen));
  return true;
}

bool ShowScanDialog(TScanDevice& device, const std::string& name) {
  TfrmScan dialog(SessionWindow(), device, Text(name), ScanOnWorker);
  return dialog.exec() == QDialog::Accepted;
}

// Windows, boxes and the message pump of the session, on Qt.
class TQtTwainHost : public twain::TTwainHost {
 public:
  void ShowBox(const std::string& text) override {
    platform::MessageBoxes().ShowCaptioned(nullptr, platform::TMessageKind::Warning,
                                           QString::fromLatin1(twain::kTwainErrorCaption), Text(text));
  }
  bool IsWindow(void* window) override {
    if (!window) return false;
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [&](QWidget* w) { return w == window && w->isWindow(); });
  }
  void* CreateProxyWindow() override {
    auto* proxy = new QWidget(nullptr, Qt::Window);
    proxy->setWindowTitle(QString::fromLatin1(twain::kProxyTitle));
    proxy->show();
    SessionWindow() = proxy;
    return proxy;
  }
  void DestroyWindow(void* window) override { delete static_cast<QWidget*>(window); }
  void EnableWindow(void* window, bool enable) override { static_cast<QWidget*>(window)->setEnabled(enable); }
  // The source queues its answer before the loop asks, so the pump never waits.
  bool GetMessage(void*& message) override {
    message = nullptr;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !QCoreApplication::closingDown();
  }
  void DispatchMessage(void*) override {}
};

struct TScannerSession {
  explicit TScannerSession(const std::string& libraryName)
      : Session(Host,
                SaneManagerLoader(
                    {.ChooseSource = ChooseSource,
                     .DefaultSource = [] { return platform::ReadSetting(kScanDeviceSetting, QString()).toStdString(); },
                     .ShowSourceDialog = ShowScanDialog,
                     .Scan = ScanOnWorker},
                    libraryName)) {}
  TQtTwainHost Host;
  twain::TTwainSession Session;
  int Present = -1;  // not asked yet
};

std::unique_ptr<TScannerSession>& ScannerSession() {
  static std::unique_ptr<TScannerSession> session;
  if (!session) session = std::make_unique<TScannerSession>(std::string());
  return session;
}

}  // namespace

bool ScannerPresent() {
  TScannerSession& s = *ScannerSession();
  if (s.Present < 0) {
    s.Present = s.Session.TWAIN_ProbeSourceManager();
    if (s.Present)
      s.Session.TWAIN_RegisterIdentity(1, 0, 2, 1, "1.0", "Lumora by Halvane Software", "Lumora", "Lumora");
  }
  return s.Present > 0;
}

void SetScannerLibraryForTest(const std::string& libraryName) {
  ScannerSession() = std::make_unique<TScannerSession>(libraryName);
}

void TfrmAcquire::Select1Click() {
  if (Working() || !ScannerPresent()) return;
  SessionWindow() = this;
  ScannerSession()->Session.TWAIN_SelectImageSource(this);
}

void TfrmAcquire::Acquire1Click() {
  if (Working() || !ScannerPresent() || !ConfirmDiscard()) return;
  SessionWindow() = this;
  twain::TDibHandle dib = ScannerSession()->Session.TWAIN_AcquireImageHandle(this, 0);
  raise();
  activateWindow();
  update();
  if (!dib) return;  // closed, stopped or failed: told already, the picture stays
  // The scan goes through a BMP file, which the picture loader reads as any other; the
  // temporary file goes when this block ends, also when loading failed.
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/PGLXXXXXX.bmp"));
  bool ok = file.open();
  const QString path = file.fileName();
  file.close();
  ok = ok && twain::TWAIN_WriteImageToBmp(dib, path.toStdString()) == twain::kBmpWritten;
  twain::TWAIN_ReleaseImageHandle(dib);
  viewer_->SetZoomFactor(1.0);
  viewer_->SetSelection(false);
  if (!ok || !LoadFile(path)) {
    Messages().Show(this, platform::TMessageKind::Error, texts::kUnableToAcquire);
    return;
  }
  pictureFile_.clear();  // a new picture, not saved anywhere yet
  saveName_.clear();
  modified_ = true;
}

}  // namespace lumora::editor
