/*
 * Shows the old size read-only and two edits for the new size, both filled with the old values,
 * plus a proportions check box that starts checked. Key presses reaching either edit go through
 * eventFilter, which lets DigitFieldAccepts reject them. When an edit is finished while the box is
 * checked, WidthLeft or HeightLeft rewrites the other edit through ConstrainedSide. Every text
 * change, typed or set by those methods, recomputes whether OK is enabled from NewWidth and
 * NewHeight, which callers also read after the dialog closes.
 */
#include "editor/resize_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/editor_rules.h"
#include "editor/editor_texts.h"

namespace lumora::editor {

TResizeDialog::TResizeDialog(int oldWidth, int oldHeight, QWidget* parent)
    : QDialog(parent), oldWidth_(oldWidth), oldHeight_(oldHeight) {
  setWindowTitle(texts::kResizeTitle);
  auto* oldBox = new QGroupBox(texts::kOriginalSize, this);
  auto* oldForm = new QFormLayout(oldBox);
  auto* lOldWidth = new QLabel(QString::number(oldWidth), oldBox);
  lOldWidth->setObjectName(QStringLiteral("lOldWidth"));
  auto* lOldHeight = new QLabel(QString::number(oldHeight), oldBox);
  lOldHeight->setObjectName(QStringLiteral("lOldHeight"));
  oldForm->addRow(texts::kWidthLabel, lOldWidth);
  oldForm->addRow(texts::kHeightLabel, lOldHeight);
  auto* newBox = new QGroupBox(texts::kNewSize, this);
  auto* newForm = new QFormLayout(newBox);
  newWidth_ = new QLineEdit(QString::number(oldWidth), newBox);
  newWidth_->setObjectName(QStringLiteral("eNewWidth"));
  newHeight_ = new QLineEdit(QString::number(oldHeight), newBox);
  newHeight_->setObjectName(QStringLiteral("eNewHeight"));
  newForm->addRow(texts::kWidthLabel, newWidth_);
  newForm->addRow(texts::kHeightLabel, newHeight_);
  // Installing the filter on both edits lets eventFilter see their key presses before the edits
  // act on them.
  for (QLineEdit* edit : {newWidth_, newHeight_}) edit->installEventFilter(this);
  // editingFinished fires on Return or on focus loss, not on setText, so a side rewritten by
  // WidthLeft does not set off HeightLeft in turn.
  connect(newWidth_, &QLineEdit::editingFinished, this, &TResizeDialog::WidthLeft);
  connect(newHeight_, &QLineEdit::editingFinished, this, &TResizeDialog::HeightLeft);
  ratio_ = new QCheckBox(texts::kConstrainProportions, this);
  ratio_->setObjectName(QStringLiteral("cbMaintainRatio"));
  ratio_->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Sizes below 1 pixel (or no number) cannot be confirmed.
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  // Runs on programmatic setText as well, so a side recomputed by WidthLeft or HeightLeft also
  // refreshes OK. The button is owned by the dialog's button box, so the captured pointer lives as
  // long as the connection.
  for (QLineEdit* edit : {newWidth_, newHeight_})
    connect(edit, &QLineEdit::textChanged, this, [this, ok] { ok->setEnabled(NewWidth() && NewHeight()); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(oldBox);
  layout->addWidget(newBox);
  layout->addWidget(ratio_);
  layout->addWidget(buttons);
}

// Returning true swallows the key press so the edit never receives it. Only key presses on the two
// size edits are checked, and every other event goes to the base filter.
bool TResizeDialog::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == newWidth_ || watched == newHeight_) && event->type() == QEvent::KeyPress) {
    if (!DigitFieldAccepts(static_cast<QKeyEvent*>(event)->text())) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TResizeDialog::WidthLeft() {
  if (!ratio_->isChecked()) return;
  // Passes the entered side, then its old side, then the other old side. HeightLeft swaps the old
  // sides. When the entered text does not parse, the other edit is left as it is.
  if (const auto w = NewWidth()) newHeight_->setText(QString::number(ConstrainedSide(*w, oldWidth_, oldHeight_)));
}

void TResizeDialog::HeightLeft() {
  if (!ratio_->isChecked()) return;
  if (const auto h = NewHeight()) newWidth_->setText(QString::number(ConstrainedSide(*h, oldHeight_, oldWidth_)));
}

std::optional<int> TResizeDialog::NewWidth() const { return ParseNewSide(newWidth_->text()); }
std::optional<int> TResizeDialog::NewHeight() const { return ParseNewSide(newHeight_->text()); }

}  // namespace lumora::editor
