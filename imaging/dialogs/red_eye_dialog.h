#pragma once
// "Red Eye Reduction": a working copy of the selected eye area, a small view of it
// corrected for the amount slider (built from the red-eye table: -50..80, initially 0,
// "Min" and "Max" at its ends), OK and Cancel. The editor copies the corrected area back
// on OK. The dialog can be shown again for another area: it opens with the amount of its
// last OK.
#include <QDialog>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/retouch.h"

class QSlider;

namespace lumora {

class TParamSlider;
class TPicturePane;

class TRedEyeDialog : public QDialog {
  Q_OBJECT
 public:
  // `area` is the selected rectangle of the picture (copied, made 24-bit).
  explicit TRedEyeDialog(const TPixelGraphic& area, QWidget* parent = nullptr);
  // A new area to correct, with the dialog's amount.
  void SetArea(const TPixelGraphic& area);
  QSlider* Slider() const;
  int Amount() const;
  // The corrected area for the slider's position.
  const TPixelGraphic& Corrected() const { return corrected_; }

  // Keeps the amount of an OK; any other ending brings it back.
  void done(int result) override;

 private:
  void Recompute();

  TParamSlider* amount_;
  TPicturePane* view_;
  TPixelGraphic area_, corrected_;
  int accepted_;
};

}  // namespace lumora
