/*
 * Builds the border dialog. It has a width edit whose keys pass through eventFilter, a colour
 * panel that calls the injected chooser and repaints through SetColor, and a shape group, all
 * starting at kGradientFrameParams' defaults. A snapshot of the values is taken at construction
 * and on every OK. done restores it on any other ending, so the dialog reopens with its last
 * accepted values.
 */
#include "imaging/dialogs/border_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "imaging/dialogs/effect_dialog_rules.h"
#include "imaging/dialogs/effect_texts.h"

namespace lumora {

namespace {

// Conversion uses the view's length, so the text needs no terminating zero.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

double Default(std::string_view name) { return ParamNamed(kGradientFrameParams, name).defaultValue; }

}  // namespace

// The width, colour and shape start at the frame table's defaults.
TBorderDialog::TBorderDialog(TColorChooser chooseColor, QWidget* parent)
    : QDialog(parent), chooseColor_(std::move(chooseColor)) {
  setObjectName("frmBorder");
  setWindowTitle(QString::fromUtf8(effect_texts::kBorderCaption.data()));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const TFilterParam& width = ParamNamed(kGradientFrameParams, "width");
  width_ = new QLineEdit(QString::number(width.defaultValue), this);
  width_->setObjectName("eWidth");
  width_->installEventFilter(this);
  form->addRow(Text(width.label), width_);
  color_ = new QPushButton(this);
  color_->setObjectName("pColor");
  color_->setFlat(true);
  color_->setAutoFillBackground(true);
  color_->setMinimumSize(60, 22);
  form->addRow("Color", color_);
  layout->addLayout(form);
  auto* shape = new QGroupBox(Text(ParamNamed(kGradientFrameParams, "shape").label), this);
  shape->setObjectName("rgShape");
  auto* shapeLayout = new QVBoxLayout(shape);
  rectangle_ = new QRadioButton("Rectangle", shape);
  ellipse_ = new QRadioButton("Ellipse", shape);
  (int(Default("shape")) == fsEllipse ? ellipse_ : rectangle_)->setChecked(true);
  shapeLayout->addWidget(rectangle_);
  shapeLayout->addWidget(ellipse_);
  layout->addWidget(shape);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Without a chooser the click does nothing. A cancelled choice (nullopt) leaves the colour as it
  // was.
  connect(color_, &QPushButton::clicked, this, [this] {
    if (!chooseColor_) return;
    if (const std::optional<TColor> chosen = chooseColor_(colorValue_, this)) SetColor(*chosen);
  });
  // The table's defaults replace the white set by the member initializer.
  SetColor(RGBColor(int(Default("red")), int(Default("green")), int(Default("blue"))));
  // The snapshot is taken only after every default is set, so a cancel before any OK returns to
  // these defaults.
  accepted_ = Capture();
}

TBorderDialog::TState TBorderDialog::Capture() const { return {width_->text(), colorValue_, ellipse_->isChecked()}; }

// Every ending (OK, Cancel, Escape or closing the window) arrives here. Only Accepted keeps the
// current values; any other result restores the snapshot before the dialog closes.
void TBorderDialog::done(int result) {
  if (result == Accepted) {
    accepted_ = Capture();
  } else {
    width_->setText(accepted_.width);
    SetColor(accepted_.color);
    (accepted_.ellipse ? ellipse_ : rectangle_)->setChecked(true);
  }
  QDialog::done(result);
}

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
  if (watched == width_ && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Returning true swallows the key press before the edit sees it.
    if (!DigitFieldAccepts(text.toStdU16String())) return true;
  }
  return QDialog::eventFilter(watched, event);
}

std::optional<int> TBorderDialog::FrameWidth() const {
  bool ok = false;
  // toInt fails on empty text, on non-digits and on numbers beyond int's range: "12" gives 12, ""
  // gives nullopt.
  const int value = width_->text().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

TFrameShape TBorderDialog::Shape() const { return ellipse_->isChecked() ? fsEllipse : fsRectangle; }

}  // namespace lumora
