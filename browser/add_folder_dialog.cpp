#include "browser/add_folder_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "browser/file_texts.h"

namespace lumora::browser {

TfDirAdd::TfDirAdd(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fDirAdd"));
  setWindowTitle(texts::kAddFolderCaption);
  auto* form = new QFormLayout;
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  NewFolder = new QLineEdit(this);
  NewFolder->setObjectName(QStringLiteral("NewFolder"));
  NewFolder->setMinimumWidth(260);
  form->addRow(texts::kCurrentDirectory, Label1);
  form->addRow(texts::kNewFolder, NewFolder);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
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
