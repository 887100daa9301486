#include "imaging/dialogs/red_eye_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "imaging/dialogs/effect_dialog_rules.h"
#include "imaging/dialogs/effect_texts.h"
#include "imaging/dialogs/picture_pane.h"

namespace lumora {

TRedEyeDialog::TRedEyeDialog(const TPixelGraphic& area, QWidget* parent) : QDialog(parent) {
  setObjectName("frmRedEyeReduction");
  setWindowTitle(QString::fromUtf8(effect_texts::kRedEyeCaption.data()));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  area_.Allocate(area.Width(), area.Height(), 3);
  area_.CopyRectFrom(0, 0, area, 0, 0, area.Width(), area.Height());
  auto* grid = new QGridLayout(this);
  view_ = new TPicturePane(this);
  view_->setObjectName("PGRedEye");
  view_->setFixedSize(121, 100);
  grid->addWidget(view_, 0, 0, 1, 3, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QString::fromUtf8(effect_texts::kRedEyeAmount.data()), this), 1, 0, 1, 3);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("tbReductionAmount");
  slider_->setRange(-50, 80);
  slider_->setTickInterval(5);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setValue(0);
  grid->addWidget(slider_, 2, 0, 1, 3);
  grid->addWidget(new QLabel("Min", this), 3, 0);
  grid->addWidget(new QLabel("Max", this), 3, 2, Qt::AlignRight);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 4, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(slider_, &QSlider::valueChanged, this, &TRedEyeDialog::Recompute);
  Recompute();
}

void TRedEyeDialog::Recompute() {
  RecomputeRedEye(area_, corrected_, slider_->value());
  view_->SetPicture(&corrected_);
}

}  // namespace lumora
