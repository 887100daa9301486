#pragma once
// Watches one folder (not its sub-folders) for files that arrive in it, on inotify. A file
// counts once it is complete: closed after writing, or renamed into the folder. While any
// file the folder gained is still open for writing, nothing is announced; after the last
// event the watcher waits `settle` milliseconds of quiet, then raises Arrived once. A
// camera or scanner writing a file slowly thus raises one signal, after its last write.
// Changed is raised the same way for every change of the folder's list: a file complete,
// removed, or renamed into, out of or inside the folder.
#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace lumora::ui {

class TFolderWatcher : public QObject {
  Q_OBJECT
 public:
  explicit TFolderWatcher(QObject* parent = nullptr, int settleMilliseconds = 300);
  ~TFolderWatcher() override;

  void SetFolder(const QString& folder);
  const QString& Folder() const { return folder_; }
  void SetActive(bool active);
  bool Active() const { return watch_ >= 0; }

 signals:
  void Arrived();
  void Changed();

 private:
  void ReadEvents();
  void Settled();
  void Rewatch();

  QString folder_;
  bool wanted_ = false;
  int fd_ = -1;
  int watch_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* settle_ = nullptr;
  QSet<QString> writing_;  // names opened for writing and not yet closed
  bool arrived_ = false;
  bool changed_ = false;
  int waitedRounds_ = 0;
};

}  // namespace lumora::ui
