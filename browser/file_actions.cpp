/*
 * Carries out the list and folder operations of a browsing window. It drives the fileops core with
 * native-encoded paths built from the list's listed folder and shows each outcome through the
 * scope's message boxes. Deletion records the target paths and the row to select before it removes
 * anything, then reports failures file by file. Rename, attributes and new folders ask through the
 * replaceable FileDialogs() before changing the disk. Drops are checked with the transfer flow's
 * pre-check and handed to a TTransferJob, whose Finished signal passes the file to select back to
 * the caller.
 */
#include "browser/file_actions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <memory>
#include <vector>

#include "browser/file_dialogs.h"
#include "browser/file_texts.h"
#include "browser/transfer_job.h"
#include "fileops/file_attributes.h"
#include "fileops/file_ops.h"
#include "fileops/selection_rules.h"
#include "fileops/trash.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/wait_cursor.h"
#include "ui/file_list_view.h"
#include "ui/status_bar.h"

namespace lumora::browser {
namespace {

// The fileops core takes std::string paths in the local file-name encoding; these two convert to
// and from it, so names outside ASCII survive the round trip.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString Decoded(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// `message` followed by the system's reason for `result`, when it gave one.
QString WithReason(const QString& message, const fileops::TFileOpResult& result) {
  const std::string reason = fileops::FailureReason(result);
  return reason.empty() ? message : message + texts::kReasonSeparator + QString::fromLocal8Bit(reason);
}

// repaint() paints at once, so the text shows while the deletion loop keeps control from returning
// to the event loop; without a status bar nothing is shown.
void Progress(const TListScope& scope, const QString& text) {
  if (!scope.StatusBar) return;
  scope.StatusBar->SetPanelText(scope.ProgressPanel, text);
  scope.StatusBar->repaint();
}

}  // namespace

int NeighbourOfSelection(const ui::TFileListView& list) {
  // One flag per row, 1 where the row is selected. With 5 rows and rows 1 and 2 selected the flags
  // are 0,1,1,0,0, and the neighbour rule picks from the rows that remain.
  std::vector<char> selected(std::size_t(list.Count()), 0);
  for (int row : list.SelectedRows()) selected[std::size_t(row)] = 1;
  // A plain bool array is used because std::vector<bool> packs its bits and cannot back a
  // std::span.
  const std::unique_ptr<bool[]> flags(new bool[selected.size() + 1]);
  for (std::size_t i = 0; i < selected.size(); ++i) flags[i] = selected[i];
  return fileops::NeighbourAfterRemoval(std::span<const bool>(flags.get(), selected.size()));
}

int SelectFileByName(ui::TFileListView& list, const QString& path) {
  // A missing file returns before the selection is touched; past this check the old selection is
  // cleared even when no row matches.
  if (path.isEmpty() || !QFileInfo::exists(path)) return -1;
  list.clearSelection();
  if (list.Count() == 0) return -1;
  const int row = list.FindName(QFileInfo(path).fileName());
  if (row < 0) return -1;
  list.SelectOnly(row);
  list.setFocus();
  return row;
}

std::optional<QString> DeleteSelectedFiles(const TListScope& scope, bool confirm, int deletionMode) {
  ui::TFileListView& list = *scope.List;
  const QStringList names = list.SelectedNames();
  // Without a listed folder the names cannot be turned into paths, so this is treated like an
  // empty selection.
  if (names.isEmpty() || list.ListedFolder().isEmpty()) {
    scope.Messages->Show(scope.Parent, platform::TMessageKind::Information, texts::kClickFileNameFirst);
    return std::nullopt;
  }
  if (confirm) {
    const QString question = names.size() == 1 ? texts::kDeleteFilePrefix + names.front() + QStringLiteral("?")
                                                : texts::kDeleteSelectedFiles;
    if (!scope.Messages->AskYesNo(scope.Parent, question)) return std::nullopt;
  }
  const platform::WaitCursor hourglass;
  // The work is fixed before the first file goes: paths, and the file to select after.
  QStringList paths;
  for (const QString& name : names) paths << list.PathOf(name);
  // Taken while the selected rows still exist, because after the deletions and the relisting the
  // rows would no longer match.
  const int neighbour = NeighbourOfSelection(list);
  const QString next = neighbour >= 0 ? list.PathOf(list.NameAt(neighbour)) : QString();
  for (const QString& path : paths) {
    Progress(scope, texts::kDeleting + path);
    // Only mode 1 deletes for good; any other value moves the file to the Trash.
    if (deletionMode == 1) {
      const fileops::TFileOpResult deleted = fileops::DeletePermanently(Native(path));
      if (!deleted)
        scope.Messages->Show(scope.Parent, platform::TMessageKind::Error,
                             WithReason(texts::kErrorDeletingPrefix + path, deleted));
    } else if (const fileops::TTrashResult trashed = fileops::MoveToTrash(Native(path)); !trashed) {
      scope.Messages->Show(scope.Parent, platform::TMessageKind::Error,
                           texts::kErrorMovingPrefix + path + texts::kToRecycleBin + texts::kReasonSeparator +
                               QString::fromLocal8Bit(fileops::TrashFailureReason(trashed)));
    }
  }
  Progress(scope, texts::kUpdating);
  return next;
}

QString RenameSelectedFile(const TListScope& scope) {
  ui::TFileListView& list = *scope.List;
  if (list.SelectedCount() != 1 || list.ListedFolder().isEmpty()) return {};
  const int row = list.SelectedRows().front();
  const QString oldName = list.NameAt(row);
  QString newName;
  if (!FileDialogs().AskRename(scope.Parent, oldName, newName)) return {};
  // An unchanged name counts as no rename, so the list and the disk stay as they are.
  if (newName == oldName) return {};
  // The type-change question is asked only for a valid new name; an invalid one is passed on to
  // RenameInFolder without the question.
  if (fileops::IsValidFileName(Native(newName)) && fileops::RenameChangesType(Native(oldName), Native(newName)) &&
      !scope.Messages->AskYesNo(scope.Parent, texts::ChangeFileTypeQuestion(oldName, newName)))
    return {};
  const fileops::TFileOpResult result =
      fileops::RenameInFolder(Native(list.ListedFolder()), Native(oldName), Native(newName));
  if (!result) {
    // Target taken, invalid name or a plain failure get the change-name message; any other error
    // gets the general rename message.
    const bool refused = result.error == fileops::TFileOpError::TargetExists ||
                         result.error == fileops::TFileOpError::InvalidName ||
                         result.error == fileops::TFileOpError::Failed;
    scope.Messages->Show(scope.Parent, platform::TMessageKind::Error,
                         refused ? texts::kErrorChangingName : texts::kErrorRenamingFile);
    return {};
  }
  // Only this row's text changes, so the list keeps its order until it is sorted or relisted.
  list.RenameItem(row, newName);
  return newName;
}

void EditFileAttributes(QWidget* parent, platform::TMessageBoxes& messages, const QString& path) {
  const fileops::TFileAttributes attributes = fileops::ReadAttributes(Native(path));
  if (!attributes.exists) return;
  const QFileInfo info(path);
  TAttributesView view;
  view.name = info.fileName();
  view.folder = info.absolutePath();
  // The modification time is in seconds since the epoch and is shown in the locale's short date
  // and time format.
  view.changed = QLocale().toString(QDateTime::fromSecsSinceEpoch(attributes.modified), QLocale::ShortFormat);
  view.bits = attributes.bits;
  int bits = attributes.bits;
  if (!FileDialogs().AskAttributes(parent, view, bits)) return;
  const bool readOnly = bits & fileops::kAttrReadOnly;
  // Only read-only is written, and only when the dialog changed it; other bits coming back from
  // the dialog are not applied here.
  if (readOnly == bool(attributes.bits & fileops::kAttrReadOnly)) return;
  if (fileops::SetReadOnly(Native(path), readOnly) != 0)
    messages.Show(parent, platform::TMessageKind::Error, texts::kErrorChangingAttributes + path);
}

QString AddFolderUnder(QWidget* parent, platform::TMessageBoxes& messages, const QString& folder) {
  if (folder.isEmpty()) return {};
  QString name;
  if (!FileDialogs().AskNewFolder(parent, platform::AddSlash(folder), name)) return {};
  const QString path = platform::AddSlash(folder) + name;
  // A name that would leave the folder ("a/b", "..") is refused before the system is asked.
  fileops::TFileOpResult result{fileops::TFileOpError::InvalidName, EINVAL};
  if (fileops::IsValidFileName(Native(name))) {
    const platform::WaitCursor hourglass;
    result = fileops::CreateFolder(Native(path));
    // On success the new path is returned at once; an invalid name or a failed create falls
    // through with its result to the warning below.
    if (result) return path;
  }
  messages.Show(parent, platform::TMessageKind::Warning, WithReason(texts::kCannotCreateDirectory + path, result));
  return {};
}

bool DeleteFolderAsked(QWidget* parent, platform::TMessageBoxes& messages, const QString& folder) {
  if (folder.isEmpty() || folder == QLatin1String("/")) return false;
  if (!messages.AskYesNo(parent, texts::kDeleteFolderPrefix + folder + QStringLiteral("?"))) return false;
  {
    const platform::WaitCursor hourglass;
    if (fileops::RemoveFolder(Native(folder))) return true;
  }
  messages.Show(parent, platform::TMessageKind::Information, texts::kDirectoryCantBeDeleted);
  return false;
}

QString TransferMessage(const fileops::TTransferReport& report) {
  // Arrived, Missing and Stopped give an empty text, so callers show nothing for them.
  switch (report.outcome) {
    case fileops::TTransferOutcome::NameTaken:
      return texts::kFilePrefix + Decoded(report.target) + texts::kAlreadyExists;
    case fileops::TTransferOutcome::Empty: return Decoded(report.source) + texts::kSizeOfZero;
    case fileops::TTransferOutcome::Failed:
      return WithReason(texts::kErrorMovingFile + Decoded(report.source), report.result);
    case fileops::TTransferOutcome::Arrived:
    case fileops::TTransferOutcome::Missing:
    case fileops::TTransferOutcome::Stopped: break;
  }
  return {};
}

Qt::DropAction DropActionFor(const QString& folder, const QList<QUrl>& urls, Qt::DropActions possible) {
  if (folder.isEmpty() || !(possible & Qt::CopyAction)) return Qt::IgnoreAction;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    // Checked with default transfer rules. The first local file that would arrive decides, and the
    // rest are not looked at; for example, a remote URL and a taken name followed by a file that
    // passes give Copy.
    if (fileops::CheckBeforeTransfer(Native(url.toLocalFile()), Native(folder), fileops::TTransferRules{}) ==
        fileops::TTransferOutcome::Arrived)
      return Qt::CopyAction;
  }
  return Qt::IgnoreAction;
}

bool ReceiveDroppedFiles(const TListScope& scope, const QString& folder, const QList<QUrl>& urls, bool move,
                         const QString& keepName, const std::function<void(const QString&)>& done) {
  // One transfer per parent window: a running job refuses a new drop, and false tells the caller
  // that nothing was started.
  if (folder.isEmpty() || TTransferJob::Running(scope.Parent)) return false;
  QStringList sources;
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) sources << url.toLocalFile();
    else
      scope.Messages->Show(scope.Parent, platform::TMessageKind::Information, texts::kErrorMovingFile + url.toString());
  }
  fileops::TTransferRules rules;
  rules.kind = move ? fileops::TTransfer::Move : fileops::TTransfer::Copy;
  auto* job = new TTransferJob(scope, sources, folder, rules);
  // The lambda copies `done` and `keepName`, so they outlive this call. With scope.Parent as
  // context, Qt drops the connection if that window is destroyed first.
  QObject::connect(job, &TTransferJob::Finished, scope.Parent,
                   [done, keepName](const std::vector<fileops::TTransferReport>& reports) {
                     const fileops::TTransferSelection selection = fileops::SelectionAfter(reports);
                     // An empty arrived name means nothing arrived, so the caller's keepName is
                     // passed back instead.
                     done(selection.arrived.empty() ? keepName : Decoded(selection.arrived));
                   });
  return true;
}

}  // namespace lumora::browser
