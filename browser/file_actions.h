#pragma once
// The file operations of a browsing window on its own list and folder: delete (to the
// Trash or for good), rename, attributes, new and deleted folders, and files dropped in.
// The main window and the file manager run the same flows; every path is built from the
// folder the list was filled from, and every change goes through the file-operation core.
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

#include "fileops/transfer_flow.h"

class QWidget;

namespace lumora::platform {
class TMessageBoxes;
}
namespace lumora::ui {
class TFileListView;
class TStatusBar;
}  // namespace lumora::ui

namespace lumora::browser {

struct TListScope {
  ui::TFileListView* List = nullptr;
  ui::TStatusBar* StatusBar = nullptr;  // progress texts go into ProgressPanel
  int ProgressPanel = 3;
  QWidget* Parent = nullptr;
  platform::TMessageBoxes* Messages = nullptr;
};

// Deletes the selected files: asks first when `confirm` ("Delete file NAME?" or "Delete
// selected files?"), then moves each to the Trash (`deletionMode` 0) or removes it for
// good (1), reporting each failure and going on with the next file. nullopt when nothing
// was deleted (no selection, or the answer was No); otherwise the full path of the file to
// select once the folder is listed again ("" for none).
std::optional<QString> DeleteSelectedFiles(const TListScope& scope, bool confirm, int deletionMode);

// Renames the one selected file through the rename dialog; the list item takes the new
// name (the order is kept). Returns the new name, or "" when nothing was renamed.
QString RenameSelectedFile(const TListScope& scope);

// The attributes dialog for `path`; read-only is written back when it changed.
void EditFileAttributes(QWidget* parent, platform::TMessageBoxes& messages, const QString& path);

// Asks for a folder name under `folder` and creates it; the new folder's path, or "".
QString AddFolderUnder(QWidget* parent, platform::TMessageBoxes& messages, const QString& folder);
// Asks, then removes the empty `folder`; true when it is gone.
bool DeleteFolderAsked(QWidget* parent, platform::TMessageBoxes& messages, const QString& folder);

// Moves and copies run through the one transfer flow on a worker (TTransferJob in
// transfer_job.h), with "File K of N" in the scope's progress panel; each file that does
// not arrive is reported in order.
// What the user is told about a file that did not arrive; "" when there is nothing to say.
QString TransferMessage(const fileops::TTransferReport& report);

// The action a drop of `urls` into `folder` reports to its source, in every drag event:
// Copy when at least one file would be taken (the files are moved or copied here, so a
// source never deletes an original because of a "Move"), Ignore when every file would be
// refused (a name that is taken, an empty file, a folder), no folder is listed, or the
// source allows no copy.
Qt::DropAction DropActionFor(const QString& folder, const QList<QUrl>& urls, Qt::DropActions possible);

// Files dropped from a file manager into `folder`, moved when `move`, else copied, on a
// worker; a name that is taken or an empty file is reported and skipped. When all are
// done, `done` gets the name of the last file that arrived, or `keepName` when none did.
// False when nothing was started (no folder, or a transfer of this window still runs).
bool ReceiveDroppedFiles(const TListScope& scope, const QString& folder, const QList<QUrl>& urls, bool move,
                         const QString& keepName, const std::function<void(const QString&)>& done);

// The row to select after the selected rows go, by the neighbour rule; -1 for none.
int NeighbourOfSelection(const ui::TFileListView& list);

// Selects the item named like `path`'s file (exact name first, else ignoring letter case)
// when the file exists, scrolled into view and focused; with no match nothing is selected.
// Returns the row, or -1.
int SelectFileByName(ui::TFileListView& list, const QString& path);

}  // namespace lumora::browser
