/*
 * Drives a fileops::TTransferRun from the GUI thread. The constructor converts the paths to the
 * native encoding, starts the run and a 50 ms poll timer, and arms a single-shot timer that builds
 * the progress window only if the run has not finished by then. Poll collects the worker's
 * reports, shows each non-empty message and refreshes the status-bar panel and, once shown, the
 * progress window. When the run has ended, Poll stops the timer, clears the panel, emits Finished
 * with every report and schedules the job's deletion.
 */
#include "browser/transfer_job.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "browser/file_manager_rules.h"
#include "browser/file_texts.h"
#include "platform/message_box.h"
#include "ui/status_bar.h"

namespace lumora::browser {
namespace {

constexpr int kPollMilliseconds = 50;
// Transfers that end sooner show no progress window.
constexpr int kProgressWindowDelay = 300;
constexpr int kBarSteps = 1000;

// QFile::encodeName gives the local 8-bit file-system form of the path, which is what the run
// receives as std::string.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TTransferJob::TTransferJob(const TListScope& scope, const QStringList& sources, const QString& folder,
                           const fileops::TTransferRules& rules)
    : QObject(scope.Parent), scope_(scope), sources_(sources), move_(rules.kind == fileops::TTransfer::Move) {
  std::vector<std::string> paths;
  paths.reserve(std::size_t(sources.size()));
  for (const QString& source : sources) paths.push_back(Native(source));
  // sources_ keeps the QString list so the monitor's file number and each report can be mapped
  // back to a display name by index.
  run_ = std::make_unique<fileops::TTransferRun>(std::move(paths), Native(folder), rules);
  poll_ = new QTimer(this);
  poll_->setInterval(kPollMilliseconds);
  connect(poll_, &QTimer::timeout, this, &TTransferJob::Poll);
  poll_->start();
  // The lambda has this as its context object, so it is dropped if the job is deleted first;
  // finished_ covers a run that ended whose deleteLater has not run yet.
  QTimer::singleShot(kProgressWindowDelay, this, [this] {
    if (!finished_) ShowProgressWindow();
  });
}

TTransferJob::~TTransferJob() {
  run_.reset();  // stops the copy under way (its temporary file goes) and waits for the worker
  // window_ is parented to scope_.Parent, not to the job, so it has to be deleted here; it is
  // nullptr when the window was never shown.
  delete window_;
}

bool TTransferJob::Running(const QObject* owner) {
  // Only direct children count, and a job that finished but still waits for its deleteLater is
  // skipped through finished_.
  const QList<TTransferJob*> jobs = owner->findChildren<TTransferJob*>(Qt::FindDirectChildrenOnly);
  return std::any_of(jobs.begin(), jobs.end(), [](const TTransferJob* job) { return !job->finished_; });
}

void TTransferJob::Stop() {
  if (run_) run_->Stop();
}

void TTransferJob::ShowProgressWindow() {
  window_ = new QDialog(scope_.Parent);
  window_->setObjectName(QStringLiteral("TransferProgress"));
  window_->setWindowTitle(move_ ? texts::kMovingFiles : texts::kCopyingFiles);
  // The other windows wait (their lists are what the transfer works on) but keep painting.
  window_->setWindowModality(Qt::ApplicationModal);
  file_ = new QLabel(window_);
  file_->setTextFormat(Qt::PlainText);
  file_->setMinimumWidth(360);
  bar_ = new QProgressBar(window_);
  bar_->setRange(0, kBarSteps);
  stop_ = new QPushButton(texts::kStopTransfer, window_);
  connect(stop_, &QPushButton::clicked, this, &TTransferJob::Stop);
  connect(window_, &QDialog::rejected, this, &TTransferJob::Stop);  // Escape and the close button
  auto* layout = new QVBoxLayout(window_);
  layout->addWidget(file_);
  layout->addWidget(bar_);
  layout->addWidget(stop_, 0, Qt::AlignRight);
  // Filled before show, so the first frame already has the file name and the bar position.
  UpdateProgress();
  window_->show();
}

void TTransferJob::UpdateProgress() {
  const fileops::TTransferMonitor& monitor = run_->Monitor();
  // The file number is clamped into 1..count; with 3 sources a value of 0 shows file 1 and 5 shows
  // file 3, and max(1, ...) keeps the range valid for an empty list.
  const int file = std::clamp(monitor.file.load(), 1, std::max(1, int(sources_.size())));
  const QString progress = TransferProgressText(file, int(sources_.size()));
  if (scope_.StatusBar) scope_.StatusBar->SetPanelText(scope_.ProgressPanel, progress);
  if (!window_) return;
  file_->setText(progress + QStringLiteral(": ") + QFileInfo(sources_.value(file - 1)).fileName());
  const std::int64_t total = monitor.bytesTotal;
  // With a byte total the bar follows bytesDone/bytesTotal; without one it counts files already
  // passed, e.g. file 3 of 4 gives 2/4 = 0.5, i.e. 500 of 1000 steps.
  const double done = total > 0 ? double(monitor.bytesDone) / double(total) : double(file - 1) / sources_.size();
  bar_->setValue(std::clamp(int(done * kBarSteps), 0, kBarSteps));
}

void TTransferJob::Poll() {
  // reporting_ stops a poll that fires inside the message box's loop from handling later reports
  // before the current one is closed; finished_ ignores polls queued after the end.
  if (reporting_ || finished_) return;
  const bool ended = run_->Finished();  // read before taking, so no report is left behind
  for (const fileops::TTransferReport& report : run_->TakeReports()) {
    reports_.push_back(report);
    // Reports are taken in source order, so the n-th report belongs to sources_[n-1]; value()
    // gives an empty string past the end.
    const QString source = sources_.value(int(reports_.size()) - 1);
    emit FileDone(source);
    const QString message = TransferMessage(report);
    if (!message.isEmpty()) {
      reporting_ = true;  // a real message box runs its own loop, where this timer goes on
      scope_.Messages->Show(scope_.Parent, platform::TMessageKind::Information, message);
      reporting_ = false;
    }
  }
  UpdateProgress();
  if (!ended) return;
  finished_ = true;
  poll_->stop();
  if (window_) window_->hide();
  if (scope_.StatusBar) scope_.StatusBar->SetPanelText(scope_.ProgressPanel, QString());
  emit Finished(reports_);
  // Finished is emitted while the job is still alive, and deleteLater removes it only once control
  // is back in the event loop.
  deleteLater();
}

}  // namespace lumora::browser
