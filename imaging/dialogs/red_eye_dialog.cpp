/*
 * Keeps a working copy of an eye area and shows it corrected by RecomputeRedEye at the slider's
 * amount, recomputing on every slider move. `accepted_` remembers the amount of the last OK, and
 * done() puts the slider back to it on any other ending, so reopening starts from the last
 * accepted amount. SetArea replaces the working copy and recomputes at once with the current
 * amount.
 */
#include "imaging/dialogs/red_eye_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "imaging/dialogs/effect_dialog_rules.h"
#include "imaging/dialogs/effect_texts.h"
#include "imaging/dialogs/param_slider.h"
#include "imaging/dialogs/picture_pane.h"

namespace lumora {

TRedEyeDialog::TRedEyeDialog(const TPixelGraphic& area, QWidget* parent) : QDialog(parent) {
  setObjectName("frmRedEyeReduction");
  setWindowTitle(QString::fromUtf8(effect_texts::kRedEyeCaption.data()));
  // The window stays above the editor so the user can keep it open while looking at the picture.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* grid = new QGridLayout(this);
  view_ = new TPicturePane(this);
  view_->setObjectName("PGRedEye");
  view_->setFixedSize(121, 100);
  grid->addWidget(view_, 0, 0, 1, 3, Qt::AlignHCenter);
  amount_ = new TParamSlider(kRedEyeParams[0], this);
  amount_->ValueText()->hide();  // the corrected view shows the amount
  grid->addWidget(amount_->Caption(), 1, 0, 1, 3);
  QSlider* slider = amount_->Slider();
  slider->setObjectName("tbReductionAmount");
  amount_->PlaceSlider(grid, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 4, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(slider, &QSlider::valueChanged, this, &TRedEyeDialog::Recompute);
  // `accepted_` is taken before the first Recompute, so a Cancel on first use returns the slider
  // to the table's initial value.
  accepted_ = slider->value();
  SetArea(area);
}

void TRedEyeDialog::SetArea(const TPixelGraphic& area) {
  // The working copy has the area's size and the 3-channel form the header calls 24-bit. The
  // source pixels are copied in whole, from (0,0).
  area_.Allocate(area.Width(), area.Height(), 3);
  area_.CopyRectFrom(0, 0, area, 0, 0, area.Width(), area.Height());
  Recompute();
}

QSlider* TRedEyeDialog::Slider() const { return amount_->Slider(); }
int TRedEyeDialog::Amount() const { return Slider()->value(); }

void TRedEyeDialog::Recompute() {
  RecomputeRedEye(area_, corrected_, Amount());
  view_->SetPicture(&corrected_);
}

void TRedEyeDialog::done(int result) {
  if (result == Accepted) accepted_ = Amount();
  else Slider()->setValue(accepted_);
  QDialog::done(result);
}

}  // namespace lumora
