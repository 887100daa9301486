/*
 * Builds the "Add New Folder" dialog from a shared label-and-edit layout and keeps its label and
 * edit; Ask refills them on each showing and hands the typed name back only when the dialog is
 * accepted.
 */
#include "browser/add_folder_dialog.h"

#include "browser/file_texts.h"
#include "browser/label_edit_dialog.h"

namespace lumora::browser {

TfDirAdd::TfDirAdd(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fDirAdd"));
  setWindowTitle(texts::kAddFolderCaption);
  const TLabelEditRows rows = BuildLabelEditDialog(*this, texts::kCurrentDirectory, QStringLiteral("Label1"), texts::kNewFolder,
                                                     QStringLiteral("NewFolder"));
  Label1 = rows.label;
  NewFolder = rows.edit;
}

bool TfDirAdd::Ask(const QString& folder, QString& name) {
  Label1->setText(folder);
  NewFolder->clear();
  NewFolder->setFocus();
  if (exec() != QDialog::Accepted) return false;
  name = NewFolder->text();
  return true;
}

}  // namespace lumora::browser
