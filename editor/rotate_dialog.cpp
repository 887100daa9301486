/*
 * Asks for an angle and a direction, with the angle edit starting at "0" and Clockwise checked.
 * The two radio buttons share the dialog as parent, so checking one unchecks the other. Key
 * presses on the angle edit are filtered through DigitFieldAccepts. Angle parses the edit's text
 * and hands the number and the counter-clockwise choice to RotationAngle.
 */
#include "editor/rotate_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/editor_rules.h"
#include "editor/editor_texts.h"

namespace lumora::editor {

TRotateDialog::TRotateDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(texts::kRotateTitle);
  angle_ = new QLineEdit(QStringLiteral("0"), this);
  angle_->setObjectName(QStringLiteral("eAngle"));
  angle_->installEventFilter(this);
  clockwise_ = new QRadioButton(texts::kClockwise, this);
  clockwise_->setObjectName(QStringLiteral("rbClockwise"));
  clockwise_->setChecked(true);
  counterClockwise_ = new QRadioButton(texts::kCounterClockwise, this);
  counterClockwise_->setObjectName(QStringLiteral("rbCounterClockwise"));
  auto* form = new QFormLayout;
  form->addRow(texts::kAngle, angle_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(clockwise_);
  layout->addWidget(counterClockwise_);
  layout->addWidget(buttons);
}

// Returning true drops a rejected key press before the edit sees it, and every other event passes
// to the base class.
bool TRotateDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == angle_ && event->type() == QEvent::KeyPress) {
    if (!DigitFieldAccepts(static_cast<QKeyEvent*>(event)->text())) return true;
  }
  return QDialog::eventFilter(watched, event);
}

std::optional<double> TRotateDialog::Angle() const {
  bool ok = false;
  const double value = angle_->text().trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return RotationAngle(value, counterClockwise_->isChecked());
}

}  // namespace lumora::editor
