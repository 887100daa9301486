#pragma once
// "Red Eye Reduction": a working copy of the selected eye area, a small view of it
// corrected for the slider (-50..80, initially 0), OK and Cancel. The editor copies the
// corrected area back on OK.
#include <QDialog>

#include "imaging/core/pixel_graphic.h"

class QSlider;

namespace lumora {

class TPicturePane;

class TRedEyeDialog : public QDialog {
  Q_OBJECT
 public:
  // `area` is the selected rectangle of the picture (copied, made 24-bit).
  explicit TRedEyeDialog(const TPixelGraphic& area, QWidget* parent = nullptr);
  QSlider* Slider() const { return slider_; }
  // The corrected area for the slider's position.
  const TPixelGraphic& Corrected() const { return corrected_; }

 private:
  void Recompute();

  QSlider* slider_;
  TPicturePane* view_;
  TPixelGraphic area_, corrected_;
};

}  // namespace lumora
