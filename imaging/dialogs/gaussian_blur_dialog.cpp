#include "imaging/dialogs/gaussian_blur_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "imaging/dialogs/effect_dialog_rules.h"
#include "imaging/dialogs/effect_texts.h"

namespace lumora {

TGaussianBlurDialog::TGaussianBlurDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmGaussianBlur");
  setWindowTitle(QString::fromUtf8(effect_texts::kGaussianCaption.data()));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Relative Strength", this), 0, 0, 1, 2);
  value_ = new QLabel("3.0", this);
  value_->setObjectName("lblValue");
  grid->addWidget(value_, 0, 2, Qt::AlignRight);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("tbStrength");
  slider_->setRange(1, 100);
  slider_->setTickInterval(10);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setValue(30);
  slider_->setMinimumWidth(240);
  grid->addWidget(slider_, 1, 0, 1, 3);
  grid->addWidget(new QLabel("0.1", this), 2, 0);
  grid->addWidget(new QLabel("10", this), 2, 2, Qt::AlignRight);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 3, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(slider_, &QSlider::valueChanged, this,
          [this](int position) { value_->setText(QString::fromStdString(GaussianStrengthText(position))); });
}

double TGaussianBlurDialog::Sigma() const { return slider_->value() * 0.1; }

}  // namespace lumora
