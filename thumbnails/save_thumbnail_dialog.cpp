/*
 * Builds the "Save Thumbnail" dialog from a starting choice and reads the user's answer back. The
 * constructor puts everything on one tab: the size and format lists, a folder field with a browse
 * button, the count of files to save and the name prefix. Choice returns the widgets' current
 * values in the order of TSaveThumbnailChoice's fields. The browse button only rewrites the folder
 * field.
 */
#include "thumbnails/save_thumbnail_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "thumbnails/thumbnails_texts.h"

namespace lumora::thumbnails {

TfrmSaveThumbnail::TfrmSaveThumbnail(QWidget* parent, int fileCount, const TSaveThumbnailChoice& choice)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmSaveThumbnail"));
  setWindowTitle(texts::kSaveThumbnailCaption);
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  tabs->addTab(page, texts::kSaveOptions);
  auto* form = new QFormLayout(page);

  cbSize = new QComboBox(page);
  cbSize->setObjectName(QStringLiteral("cbSize"));
  for (const QString& entry : texts::kSizeEntries) cbSize->addItem(entry);
  // setCurrentText selects only an entry that matches exactly; an empty or unknown entry leaves
  // the first item selected.
  if (!choice.SizeEntry.isEmpty()) cbSize->setCurrentText(choice.SizeEntry);
  form->addRow(texts::kSize, cbSize);

  cbFormat = new QComboBox(page);
  cbFormat->setObjectName(QStringLiteral("cbFormat"));
  for (const QString& entry : texts::kFormatEntries) cbFormat->addItem(entry);
  if (!choice.FormatEntry.isEmpty()) cbFormat->setCurrentText(choice.FormatEntry);
  form->addRow(texts::kFormat, cbFormat);

  auto* folderRow = new QHBoxLayout;
  edFolder = new QLineEdit(choice.Folder, page);
  edFolder->setObjectName(QStringLiteral("edFolder"));
  auto* browse = new QToolButton(page);
  browse->setObjectName(QStringLiteral("btnFolder"));
  browse->setText(QStringLiteral("..."));
  connect(browse, &QToolButton::clicked, this, &TfrmSaveThumbnail::ChooseFolder);
  folderRow->addWidget(edFolder);
  folderRow->addWidget(browse);
  form->addRow(texts::kSaveFolder, folderRow);

  lblCount = new QLabel(texts::kFilesToSave + QString::number(fileCount), page);
  lblCount->setObjectName(QStringLiteral("lblCount"));
  // Plain text, so the count label never reads markup.
  lblCount->setTextFormat(Qt::PlainText);
  form->addRow(lblCount);

  // A null prefix means none was ever given and gets the default; an empty but non-null prefix
  // stays empty, so the user can save with no prefix.
  edPrefix = new QLineEdit(choice.Prefix.isNull() ? texts::kDefaultPrefix : choice.Prefix, page);
  edPrefix->setObjectName(QStringLiteral("edPrefix"));
  edPrefix->setToolTip(texts::kFilePrefixHint);
  form->addRow(texts::kFilePrefix, edPrefix);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
}

TSaveThumbnailChoice TfrmSaveThumbnail::Choice() const {
  // The brace order must follow the struct's fields: size, format, folder, prefix.
  return {cbSize->currentText(), cbFormat->currentText(), edFolder->text(), edPrefix->text()};
}

void TfrmSaveThumbnail::ChooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(this, texts::kSelectFolderCaption, edFolder->text());
  // A cancelled folder dialog returns an empty string, and the field keeps its old value.
  if (folder.isEmpty()) return;
  // The stored folder always ends with a slash, e.g. "/home/pics" becomes "/home/pics/".
  edFolder->setText(folder.endsWith('/') ? folder : folder + '/');
}

}  // namespace lumora::thumbnails
