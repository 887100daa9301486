#pragma once
// The effect dialog ("EFX"): previews spray paint, monochrome noise, colour noise, mosaic,
// fisheye or swirl on a copy of the picture reduced to fit 240 x 240, driven by one slider
// over the dialog range of the effect's table (0..100 for the first four), starting at 0,
// where nothing changes (at the default amount for fisheye and swirl). Amounts counted in
// pixels are scaled to the preview, so it looks as the result will. The
// editor runs the effect's registry entry with the dialog's values on OK. The dialog can
// be shown again, for another picture too: it opens at the position of its last OK.
#include <QDialog>

#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/dialogs/effect_dialog_rules.h"
#include "imaging/processing/effect_registry.h"

class QSlider;

namespace lumora {

class TEffectDialog : public QDialog {
  Q_OBJECT
 public:
  // The picture must outlive the dialog, or be replaced by SetPicture. The caption
  // names the effect.
  TEffectDialog(const TPixelGraphic& picture, TDialogEffect effect, QWidget* parent = nullptr);
  void SetPicture(const TPixelGraphic& picture);

  QSlider* Slider() const { return slider_; }
  int Position() const;
  TDialogEffect Effect() const { return effect_; }
  // The effect's registry entry, and its parameters in table order for the slider's
  // position (the slider sets them all: mosaic's block width and height alike).
  const TEffectEntry& Entry() const { return entry_; }
  std::vector<double> Values() const;
  // The preview as it is drawn, and where (dialog coordinates).
  const TPixelGraphic& Preview() const { return working_; }
  QPoint PreviewOrigin() const;

  // Keeps the position of an OK; any other ending brings it back.
  void done(int result) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PositionChanged(int position);

  TDialogEffect effect_;
  const TEffectEntry& entry_;
  QSlider* slider_;
  TPixelGraphic reference_, working_;
  double scale_ = 1;  // the preview's size over the picture's
  int accepted_;
};

}  // namespace lumora
