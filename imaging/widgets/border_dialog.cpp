/*
 * Builds a dialog that asks for a frame's width, colour and shape. The width edit accepts only
 * what the key filter lets through and starts at 20. A flat swatch button shows the current colour
 * as its background, and a radio group offers rectangle or ellipse, with rectangle preselected.
 * Clicking the swatch hands the current colour to the injected chooser and repaints the swatch
 * with whatever it returns. The caller reads FrameWidth and Shape after the dialog closes.
 */
#include "imaging/widgets/border_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "imaging/processing/effect_dialog_rules.h"
#include "imaging/processing/effect_texts.h"

namespace lumora {

// The chooser is moved into the dialog. If it is empty, clicking the swatch does nothing and the
// colour stays at its initial value.
TBorderDialog::TBorderDialog(TColorChooser chooseColor, QWidget* parent)
    : QDialog(parent), chooseColor_(std::move(chooseColor)) {
  setObjectName("frmBorder");
  setWindowTitle(QString::fromUtf8(effect_texts::kBorderCaption.data()));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  width_ = new QLineEdit("20", this);
  width_->setObjectName("eWidth");
  // The dialog watches its own width edit in eventFilter. Without this call the edit would take
  // any typed text.
  width_->installEventFilter(this);
  form->addRow("Width (pixels)", width_);
  color_ = new QPushButton(this);
  color_->setObjectName("pColor");
  color_->setFlat(true);
  color_->setAutoFillBackground(true);
  color_->setMinimumSize(60, 22);
  form->addRow("Color", color_);
  layout->addLayout(form);
  auto* shape = new QGroupBox(" Shape ", this);
  shape->setObjectName("rgShape");
  auto* shapeLayout = new QVBoxLayout(shape);
  rectangle_ = new QRadioButton("Rectangle", shape);
  ellipse_ = new QRadioButton("Ellipse", shape);
  rectangle_->setChecked(true);
  shapeLayout->addWidget(rectangle_);
  shapeLayout->addWidget(ellipse_);
  layout->addWidget(shape);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // When the chooser returns no value, the colour is left as it was. Only a returned colour
  // reaches SetColor.
  connect(color_, &QPushButton::clicked, this, [this] {
    if (!chooseColor_) return;
    if (const std::optional<TColor> chosen = chooseColor_(colorValue_, this)) SetColor(*chosen);
  });
  // Paints the swatch from the member's initial value, so the swatch is not blank before the first
  // choice.
  SetColor(colorValue_);
}

// Stores the colour and shows it as the swatch's style-sheet background, built from its red, green
// and blue channels. For example, red 255 with the others 0 gives "rgb(255, 0, 0)".
void TBorderDialog::SetColor(TColor color) {
  colorValue_ = color;
  color_->setStyleSheet(QString("background-color: rgb(%1, %2, %3); border: 1px solid gray;")
                            .arg(GetRValue(color))
                            .arg(GetGValue(color))
                            .arg(GetBValue(color)));
}

// Only the digits reach the edit; every other character, backspace included, is dropped.
// Keys that are not characters (arrows, Delete) keep working.
bool TBorderDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the width edit are examined. Returning true swallows the event; everything
  // else goes on to the base filter.
  if (watched == width_ && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (!DigitFieldAccepts(text.toStdU16String())) return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Returns nothing when the text does not parse as an integer, for example an empty edit or a
// number too large for int. The text "20" yields 20.
std::optional<int> TBorderDialog::FrameWidth() const {
  bool ok = false;
  const int value = width_->text().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// Any state other than the ellipse button being checked reads as a rectangle.
TFrameShape TBorderDialog::Shape() const { return ellipse_->isChecked() ? fsEllipse : fsRectangle; }

}  // namespace lumora
