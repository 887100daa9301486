/*
 * Builds the rename dialog from the shared label-and-edit rows and runs it modally, filling both
 * rows with the old name.
 */
#include "browser/rename_dialog.h"

#include "browser/file_texts.h"
#include "browser/label_edit_dialog.h"

namespace lumora::browser {

TfRename::TfRename(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fRename"));
  setWindowTitle(texts::kRenameCaption);
  const TLabelEditRows rows = BuildLabelEditDialog(*this, texts::kOldName, QStringLiteral("lOldName"), texts::kNewName,
                                                     QStringLiteral("Edit1"));
  lOldName = rows.label;
  Edit1 = rows.edit;
}

bool TfRename::Ask(const QString& oldName, QString& newName) {
  lOldName->setText(oldName);
  Edit1->setText(oldName);
  Edit1->setFocus();
  // The whole old name is selected, so typing replaces it.
  Edit1->selectAll();
  // On Cancel, newName is left as it was.
  if (exec() != QDialog::Accepted) return false;
  newName = Edit1->text();
  return true;
}

}  // namespace lumora::browser
