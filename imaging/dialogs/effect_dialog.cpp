/*
 * Builds the effect dialog's fixed-size window. It has one slider, whose range comes from the
 * first parameter of the effect's registry entry, OK and Cancel buttons, and a preview drawn in a
 * 240 x 240 box above them. SetPicture reduces the picture into reference_ and copies it into
 * working_. Each slider change reruns the effect from reference_ into working_ and repaints. done
 * keeps the position of an OK in accepted_ and puts the slider back there on any other ending, so
 * a later showing opens at the last accepted position.
 */
#include "imaging/dialogs/effect_dialog.h"

#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "imaging/widgets/pg_draw.h"
#include "platform/wait_cursor.h"

namespace lumora {

TEffectDialog::TEffectDialog(const TPixelGraphic& picture, TDialogEffect effect, QWidget* parent)
    : QDialog(parent), effect_(effect), entry_(DialogEffectEntry(effect)) {
  setObjectName("frmNewEFX");
  setWindowTitle(QString::fromUtf8(entry_.title.data(), qsizetype(entry_.title.size())));
  setFixedSize(252, 321);
  const TFilterParam& param = entry_.params[0];
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("TrackBar1");
  slider_->setRange(SliderMin(param), SliderMax(param));
  slider_->setSingleStep(1);
  slider_->setValue(DialogEffectStart(effect));
  slider_->setGeometry(5, 250, 242, 25);
  // Starting at the initial position means that cancelling the first showing returns the slider to
  // its start.
  accepted_ = slider_->value();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setGeometry(5, 285, 242, 30);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after setValue, so placing the start position runs no effect before a picture
  // exists; SetPicture runs the first preview itself.
  connect(slider_, &QSlider::valueChanged, this, &TEffectDialog::PositionChanged);
  SetPicture(picture);
}

void TEffectDialog::SetPicture(const TPixelGraphic& picture) {
  platform::WaitCursor wait;
  // An empty picture reports a 0 x 0 size, which EffectPreviewSize turns into 1 x 1, so reference_
  // is still allocated but nothing is stretched into it.
  const TPreviewSize size = EffectPreviewSize(picture.Width(), picture.Height());
  reference_.Allocate(size.Width, size.Height, 3);
  if (!picture.GetEmpty()) reference_.StretchFrom(picture);
  // working_ must match reference_ in size, or RunDialogEffect leaves it untouched.
  working_.Assign(&reference_);
  // The amounts in pixels are scaled to the preview's size.
  scale_ = picture.GetEmpty() ? 1.0 : double(size.Width) / picture.Width();
  // At the slider's start nothing changes (and no random numbers are drawn).
  if (Position() != slider_->minimum() || effect_ == TDialogEffect::Fisheye || effect_ == TDialogEffect::Swirl)
    PositionChanged(Position());
}

int TEffectDialog::Position() const { return slider_->value(); }

std::vector<double> TEffectDialog::Values() const {
  return std::vector<double>(entry_.params.size(), SliderValue(entry_.params[0], Position()));
}

QPoint TEffectDialog::PreviewOrigin() const {
  // Centres the preview in the 240 x 240 box that starts at (5, 5); a 240 x 160 preview is drawn
  // from (5, 45).
  return {5 + (240 - working_.Width()) / 2, 5 + (240 - working_.Height()) / 2};
}

void TEffectDialog::PositionChanged(int position) {
  // Each run starts from the unchanged reference_, so successive positions never stack their
  // effects.
  RunDialogEffect(effect_, reference_, working_, position, scale_);
  update();
}

void TEffectDialog::done(int result) {
  if (result == Accepted) accepted_ = Position();
  else slider_->setValue(accepted_);
  QDialog::done(result);
}

void TEffectDialog::paintEvent(QPaintEvent*) {
  // Nothing is painted before a preview exists.
  if (working_.GetEmpty()) return;
  QPainter painter(this);
  DrawPixelGraphic(painter, QRectF(PreviewOrigin(), QSizeF(working_.Width(), working_.Height())), working_);
}

}  // namespace lumora
