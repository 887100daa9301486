#pragma once
// The effect dialog ("EFX"): previews spray paint, monochrome noise, colour noise or
// mosaic on a copy of the picture reduced to fit 240 x 240, driven by one slider
// (0..100); OK runs the effect on the whole picture.
#include <QDialog>

#include <memory>

#include "imaging/core/pixel_graphic.h"
#include "imaging/dialogs/effect_dialog_rules.h"

class QSlider;

namespace lumora {

class TEffectDialog : public QDialog {
  Q_OBJECT
 public:
  // The picture must outlive the dialog. The caption names the effect.
  TEffectDialog(const TPixelGraphic& picture, TDialogEffect effect, QWidget* parent = nullptr);

  QSlider* Slider() const { return slider_; }
  int Position() const;
  TDialogEffect Effect() const { return effect_; }
  // The preview as it is drawn, and where (dialog coordinates).
  const TPixelGraphic& Preview() const { return working_; }
  QPoint PreviewOrigin() const;
  // The effect at the slider's position on a full-size 24-bit copy of the picture (fresh
  // random numbers): what OK puts in the editor. Releases the preview buffers.
  std::unique_ptr<TPixelGraphic> Result();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PositionChanged(int position);

  const TPixelGraphic& picture_;
  TDialogEffect effect_;
  QSlider* slider_;
  TPixelGraphic reference_, working_;
};

}  // namespace lumora
