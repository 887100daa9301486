/*
 * Shows a fixed-size preview dialog for one pixel effect, whose strength comes from a 0–100
 * slider. On open it stretches the picture into a preview-sized reference copy. Each slider move
 * reruns the effect from that reference into a working copy and repaints it centred in a 240-pixel
 * square. Result empties both previews and then applies the effect at the final slider position to
 * the full picture.
 */
#include "imaging/widgets/effect_dialog.h"

#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "imaging/processing/effect_texts.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/widgets/pg_draw.h"
#include "platform/wait_cursor.h"

namespace lumora {

TEffectDialog::TEffectDialog(const TPixelGraphic& picture, TDialogEffect effect, QWidget* parent)
    : QDialog(parent), picture_(picture), effect_(effect) {
  setObjectName("frmNewEFX");
  setWindowTitle(QString::fromUtf8(DialogEffectCaption(effect).data(), int(DialogEffectCaption(effect).size())));
  setFixedSize(252, 321);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("TrackBar1");
  slider_->setRange(0, 100);
  slider_->setSingleStep(1);
  slider_->setValue(0);
  slider_->setGeometry(5, 250, 242, 25);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setGeometry(5, 285, 242, 30);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(slider_, &QSlider::valueChanged, this, &TEffectDialog::PositionChanged);

  // The wait cursor stays up while the preview is built, until the constructor returns.
  platform::WaitCursor wait;
  const TPreviewSize size = EffectPreviewSize(picture.Width(), picture.Height());
  reference_.Allocate(size.Width, size.Height, 3);
  // For an empty picture nothing is stretched into the reference; it is only allocated.
  if (!picture.GetEmpty()) reference_.StretchFrom(picture);
  // The working copy is assigned from the reference, so the first paint shows the unaltered
  // preview before any slider move.
  working_.Assign(&reference_);
}

int TEffectDialog::Position() const { return slider_->value(); }

QPoint TEffectDialog::PreviewOrigin() const {
  // Centres the preview in the 240-pixel area whose corner is at (5, 5). A 240x160 preview lands
  // at (5, 45).
  return {5 + (240 - working_.Width()) / 2, 5 + (240 - working_.Height()) / 2};
}

void TEffectDialog::PositionChanged(int position) {
  // Each run starts from the reference, so effects never pile up across slider moves.
  RunDialogEffect(effect_, reference_, working_, position);
  update();
}

// Both previews are set to 0x0 before the full-size effect runs at the slider's position.
std::unique_ptr<TPixelGraphic> TEffectDialog::Result() {
  platform::WaitCursor wait;
  reference_.Allocate(0, 0, 3);
  working_.Allocate(0, 0, 3);
  return DialogEffectResult(effect_, picture_, Position());
}

void TEffectDialog::paintEvent(QPaintEvent*) {
  // Nothing is painted while the preview is empty, which includes every paint after Result has
  // emptied it.
  if (working_.GetEmpty()) return;
  QPainter painter(this);
  DrawPixelGraphic(painter, QRectF(PreviewOrigin(), QSizeF(working_.Width(), working_.Height())), working_);
}

}  // namespace lumora
