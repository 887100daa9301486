/*
 * Lets the user reorder and delete a list of folder strings in a modal dialog. FormShow loads the
 * list, the Up, Down and Delete buttons change ListBox1 in place, and Folders reads the rows back
 * in their new order. The dialog stores nothing itself: the caller reads Folders after an accepted
 * exec.
 */
#include "browser/bookmark_editor.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/desktop_texts.h"

namespace lumora::browser {

TfBMEdit::TfBMEdit(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fBMEdit"));
  setWindowTitle(texts::kEditBookmarks);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  auto* buttons = new QVBoxLayout;
  // Each side button is made the same way, with its object name set so it can be found by name.
  auto addButton = [&](const char* name, const QString& caption, void (TfBMEdit::*click)()) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    // In a QDialog a focused push button is auto-default, so Enter would click Up, Down or Delete;
    // turning that off leaves Enter to the OK button.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, click);
    buttons->addWidget(button);
    return button;
  };
  BitBtn3 = addButton("BitBtn3", texts::kUp, &TfBMEdit::BitBtn3Click);
  BitBtn4 = addButton("BitBtn4", texts::kDown, &TfBMEdit::BitBtn4Click);
  BitBtn5 = addButton("BitBtn5", texts::kDelete, &TfBMEdit::BitBtn5Click);
  buttons->addStretch();
  auto* okCancel = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(okCancel, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(okCancel, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(ListBox1, 1);
  row->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(okCancel);
  resize(480, 300);
}

void TfBMEdit::FormShow(const QStringList& folders) {
  ListBox1->clear();
  ListBox1->addItems(folders);
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

QStringList TfBMEdit::Folders() const {
  QStringList folders;
  for (int i = 0; i < ListBox1->count(); ++i) folders << ListBox1->item(i)->text();
  return folders;
}

void TfBMEdit::BitBtn3Click() { MoveSelected(-1); }
void TfBMEdit::BitBtn4Click() { MoveSelected(1); }

void TfBMEdit::BitBtn5Click() {
  const int row = ListBox1->currentRow();
  if (row < 0) return;
  // takeItem hands the item over to the caller, so it must be deleted here. The selection then
  // goes back to the first row, not to a neighbour.
  delete ListBox1->takeItem(row);
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TfBMEdit::MoveSelected(int step) {
  const int row = ListBox1->currentRow();
  const int target = row + step;
  // Moves past either end are ignored. For example, the first row moving up gives target -1, and
  // the last row moving down gives target equal to count.
  if (row < 0 || target < 0 || target >= ListBox1->count()) return;
  // Inserting at target after the take lands in the right place. For example, with row 2 moving
  // down, taking it leaves the old row 3 at index 2, and inserting at 3 puts the moved item after
  // it.
  ListBox1->insertItem(target, ListBox1->takeItem(row));
  ListBox1->setCurrentRow(target);
}

}  // namespace lumora::browser
