/*
 * Builds the Gaussian blur dialog around one parameter slider row in a grid. The caption and value
 * label go on row 0, the slider and its end texts on rows 1 and 2, and OK and Cancel on row 3. The
 * slider position of the last OK is kept in accepted_ and put back when the dialog ends any other
 * way.
 */
#include "imaging/dialogs/gaussian_blur_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "imaging/dialogs/effect_texts.h"
#include "imaging/dialogs/param_slider.h"

namespace lumora {

TGaussianBlurDialog::TGaussianBlurDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmGaussianBlur");
  setWindowTitle(QString::fromUtf8(effect_texts::kGaussianCaption.data()));
  strength_ = new TParamSlider(kGaussianParams[0], this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(strength_->Caption(), 0, 0, 1, 2);
  QLabel* value = strength_->ValueText();
  value->setObjectName("lblValue");
  // This overwrites the text the slider row computed; the row's valueChanged handler replaces it
  // on the first move.
  value->setText(QString::fromUtf8(effect_texts::kGaussianFirstValue.data()));
  grid->addWidget(value, 0, 2, Qt::AlignRight);
  QSlider* slider = strength_->Slider();
  slider->setObjectName("tbStrength");
  slider->setMinimumWidth(240);
  strength_->PlaceSlider(grid, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 3, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  accepted_ = slider->value();
}

QSlider* TGaussianBlurDialog::Slider() const { return strength_->Slider(); }
QLabel* TGaussianBlurDialog::ValueLabel() const { return strength_->ValueText(); }

TGaussianParams TGaussianBlurDialog::Params() const { return {strength_->Value()}; }

void TGaussianBlurDialog::done(int result) {
  // Restoring through setValue lets the row's value label follow whenever the position actually
  // changes.
  if (result == Accepted) accepted_ = Slider()->value();
  else Slider()->setValue(accepted_);
  QDialog::done(result);
}

}  // namespace lumora
