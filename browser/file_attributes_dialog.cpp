/*
 * Builds the attributes dialog once in the constructor and fills it in Ask, which shows it modally
 * and turns the boxes back into attribute bits.
 */
#include "browser/file_attributes_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/file_texts.h"
#include "fileops/file_attributes.h"

namespace lumora::browser {

TFileAttrForm::TFileAttrForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FileAttrForm"));
  setWindowTitle(texts::kAttributesCaption);
  // Labels use plain text, so a file or folder name with markup characters is shown literally.
  auto label = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  FileDirName = label("FileDirName");
  FilePathName = label("FilePathName");
  ChangeDate = label("ChangeDate");
  auto* form = new QFormLayout;
  form->addRow(texts::kFileNameLabel, FileDirName);
  form->addRow(texts::kPathLabel, FilePathName);
  form->addRow(texts::kLastChange, ChangeDate);

  auto* group = new QGroupBox(texts::kAttributesGroup, this);
  auto* boxes = new QVBoxLayout(group);
  auto box = [&](const char* name, const QString& caption, bool changeable) {
    auto* b = new QCheckBox(caption, group);
    b->setObjectName(QString::fromLatin1(name));
    // Only the Read Only box is built enabled; the rest only display the current state.
    b->setEnabled(changeable);
    boxes->addWidget(b);
    return b;
  };
  ReadOnly = box("ReadOnly", texts::kReadOnly, true);
  Archive = box("Archive", texts::kArchive, false);
  System = box("System", texts::kSystem, false);
  Hidden = box("Hidden", texts::kHidden, false);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK is the default button, so Enter accepts.
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

bool TFileAttrForm::Ask(const TAttributesView& view, int& bits) {
  FileDirName->setText(view.name);
  FilePathName->setText(view.folder);
  ChangeDate->setText(view.changed);
  ReadOnly->setChecked(view.bits & fileops::kAttrReadOnly);
  Archive->setChecked(view.bits & fileops::kAttrArchive);
  System->setChecked(view.bits & fileops::kAttrSystem);
  Hidden->setChecked(view.bits & fileops::kAttrHidden);
  // Any result but Accepted, closing the window included, leaves `bits` untouched and returns
  // false.
  if (exec() != QDialog::Accepted) return false;
  // Every bit but read-only is copied from `view` whatever its box shows, and read-only follows
  // its box. For example, view.bits Archive|ReadOnly with Read Only unchecked gives Archive.
  bits = view.bits & ~fileops::kAttrReadOnly;
  if (ReadOnly->isChecked()) bits |= fileops::kAttrReadOnly;
  return true;
}

}  // namespace lumora::browser
