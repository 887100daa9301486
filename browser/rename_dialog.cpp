#include "browser/rename_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "browser/file_texts.h"

namespace lumora::browser {

TfRename::TfRename(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fRename"));
  setWindowTitle(texts::kRenameCaption);
  auto* form = new QFormLayout;
  lOldName = new QLabel(this);
  lOldName->setObjectName(QStringLiteral("lOldName"));
  lOldName->setTextFormat(Qt::PlainText);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMinimumWidth(260);
  form->addRow(texts::kOldName, lOldName);
  form->addRow(texts::kNewName, Edit1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

bool TfRename::Ask(const QString& oldName, QString& newName) {
  lOldName->setText(oldName);
  Edit1->setText(oldName);
  Edit1->setFocus();
  Edit1->selectAll();
  if (exec() != QDialog::Accepted) return false;
  newName = Edit1->text();
  return true;
}

}  // namespace lumora::browser
