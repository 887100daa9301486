// The main window's file operations: delete, rename, attributes, folders and drops. The
// flows are those of browser/file_actions.h, on this window's list and folder.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include "browser/file_actions.h"
#include "browser/file_texts.h"
#include "browser/main_window.h"
#include "browser/search_window.h"
#include "browser/transfer_job.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/status_bar.h"

namespace lumora::browser {

namespace {
bool HasLocalFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}
}  // namespace

TListScope TForm1::ListScope() { return {SLV1, SB1, 3, this, &platform::MessageBoxes()}; }

void TForm1::DeleteFile1Click() {
  if (const auto next = DeleteSelectedFiles(ListScope(), ConfirmDeletions, DeletionMode)) AfterFilesRemoved(*next);
}

void TForm1::AfterFilesRemoved(const QString& next) {
  const platform::WaitCursor hourglass;
  CurrentFile.clear();
  SB1->SetPanelText(3, texts::kUpdating);
  LastShownName.clear();
  RelistFolder();
  if (!next.isEmpty()) {
    CurrentFile = next;
    SelectFileByName(next);
  }
  SB1->SetPanelText(3, QString());
}

void TForm1::SelectFileByName(const QString& path) { browser::SelectFileByName(*SLV1, path); }

void TForm1::RenameFile1Click() {
  const QString oldName = SLV1->SelectedCount() == 1 ? SLV1->SelectedNames().front() : QString();
  const QString newName = RenameSelectedFile(ListScope());
  if (newName.isEmpty()) return;
  // The picture shown stays; it is now known by its new name.
  if (LastShownName == oldName) LastShownName = newName;
  if (CurrentFile == SLV1->PathOf(oldName)) CurrentFile = SLV1->PathOf(newName);
}

void TForm1::FileAttributes1Click() {
  if (SLV1->SelectedCount() == 1) EditFileAttributes(this, platform::MessageBoxes(), SLV1->PathOf(SLV1->SelectedNames().front()));
}

void TForm1::AddFolder1Click() {
  const QString created = AddFolderUnder(this, platform::MessageBoxes(), STV1->CurrentPath());
  if (created.isEmpty()) return;
  const platform::WaitCursor hourglass;
  STV1->Reload();
  STV1->SelectPath(created);
}

void TForm1::DeleteFolder1Click() {
  const QString folder = STV1->CurrentPath();
  if (!DeleteFolderAsked(this, platform::MessageBoxes(), folder)) return;
  // The folder is gone: its parent is shown instead.
  const platform::WaitCursor hourglass;
  STV1->Reload();
  STV1->SelectPath(QFileInfo(folder).absolutePath());
}

void TForm1::DropFiles(const QList<QUrl>& urls, bool move) {
  const QString folder = SLV1->ListedFolder();
  const QString keep = SLV1->SelectedCount() > 0 ? SLV1->SelectedNames().front() : QString();
  ReceiveDroppedFiles(ListScope(), folder, urls, move, keep, [this](const QString& select) {
    SortColumn = 0;
    SortAscending = true;
    RelistFolder();
    const int row = SLV1->FindName(select);
    if (select.isEmpty() || row < 0) {
      SLV1->clearSelection();
      return;
    }
    {
      const QSignalBlocker blocker(SLV1);
      SLV1->SelectOnly(row);
    }
    SLV1->viewport()->update();
    LastShownName = SLV1->NameAt(row);
    ShowFile(SLV1->PathOf(LastShownName));
  });
}

namespace {
// Tells the source what the drop does: Copy or Ignore, never Move (see DropActionFor).
void AnswerDrag(QWidget* window, QDropEvent* event, const QString& folder) {
  // While a transfer of this window runs, a drop waits for nothing: it is refused.
  const Qt::DropAction action = HasLocalFiles(event->mimeData()) && !TTransferJob::Running(window)
                                    ? DropActionFor(folder, event->mimeData()->urls(), event->possibleActions())
                                    : Qt::IgnoreAction;
  event->setDropAction(action);
  if (action == Qt::IgnoreAction) event->ignore();
  else event->accept();
}
}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(this, event, SLV1->ListedFolder()); }

void TForm1::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(this, event, SLV1->ListedFolder()); }

void TForm1::dropEvent(QDropEvent* event) {
  AnswerDrag(this, event, SLV1->ListedFolder());
  if (!HasLocalFiles(event->mimeData()) || SLV1->ListedFolder().isEmpty() || TTransferJob::Running(this)) return;
  // The user's choice (Shift, or a source that proposes a move) moves; we move or copy
  // the files ourselves, and files that are refused are still reported.
  DropFiles(event->mimeData()->urls(), event->proposedAction() == Qt::MoveAction);
}

}  // namespace lumora::browser
