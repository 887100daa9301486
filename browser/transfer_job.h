#pragma once
// A move or copy of files into a folder, run on a worker through the one transfer flow
// (fileops::TTransferRun) while the window goes on painting. When it lasts, a small
// progress window shows the file, a byte bar and Stop (Escape and closing it stop too);
// Stop ends the copy under way and removes its temporary file. Each file that does not
// arrive is reported as its report comes in, in order; at the end `Finished` hands over
// every report and the job deletes itself. The job belongs to the window that started it
// (closing that window stops the job and waits for the worker).
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "browser/file_actions.h"
#include "fileops/transfer_flow.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lumora::browser {

class TTransferJob : public QObject {
  Q_OBJECT
 public:
  // Starts the run at once; `scope.Parent` owns the job.
  TTransferJob(const TListScope& scope, const QStringList& sources, const QString& folder,
               const fileops::TTransferRules& rules);
  ~TTransferJob() override;

  void Stop();
  // Whether a job started by `owner` is still running (a second transfer waits for it).
  static bool Running(const QObject* owner);
  // The progress window, made when the job has run for a moment (nullptr before).
  QDialog* ProgressWindow() const { return window_; }
  QProgressBar* Bar() const { return bar_; }
  QPushButton* StopButton() const { return stop_; }

 signals:
  // A file of the list is done (arrived, skipped, failed or stopped).
  void FileDone(const QString& source);
  void Finished(const std::vector<fileops::TTransferReport>& reports);

 private:
  void Poll();
  void ShowProgressWindow();
  void UpdateProgress();

  TListScope scope_;
  QStringList sources_;
  bool move_ = false;
  std::unique_ptr<fileops::TTransferRun> run_;
  std::vector<fileops::TTransferReport> reports_;
  QTimer* poll_ = nullptr;
  bool reporting_ = false;  // a message is up: polls wait for it
  bool finished_ = false;
  QDialog* window_ = nullptr;
  QLabel* file_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* stop_ = nullptr;
};

}  // namespace lumora::browser
