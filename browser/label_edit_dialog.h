/*
 * Builds the shared body of the small name dialogs: a read-only plain-text label row, an edit row
 * and OK/Cancel, all parented to the given dialog. The caller fills the label, reads the edit and
 * runs the dialog.
 */
#pragma once
// The layout the small name dialogs share: a plain-text label row, an edit row and
// OK/Cancel below them.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lumora::browser {

struct TLabelEditRows {
  QLabel* label;
  QLineEdit* edit;
};

inline TLabelEditRows BuildLabelEditDialog(QDialog& dialog, const QString& labelCaption, const QString& labelName,
                                           const QString& editCaption, const QString& editName) {
  auto* form = new QFormLayout;
  auto* label = new QLabel(&dialog);
  label->setObjectName(labelName);
  // Plain text shows a file name literally, even when it looks like markup.
  label->setTextFormat(Qt::PlainText);
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName(editName);
  edit->setMinimumWidth(260);
  form->addRow(labelCaption, label);
  form->addRow(editCaption, edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  // Routes the buttons to accept and reject, so exec returns Accepted or Rejected.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The pointers belong to the dialog and die with it.
  return {label, edit};
}

}  // namespace lumora::browser
