#pragma once
// A small pane that shows a copy of a picture, centred, either fitted into the pane with
// its proportions or at its own size (clipped). The retouching dialogs use it for their
// before and after views.
#include <QImage>
#include <QWidget>

#include "imaging/core/pixel_graphic.h"

namespace lumora {

class TPicturePane : public QWidget {
  Q_OBJECT
 public:
  explicit TPicturePane(QWidget* parent = nullptr);
  // Shows a copy of the picture; nullptr (or an empty picture) shows nothing.
  void SetPicture(const TPixelGraphic* picture);
  bool HasPicture() const { return !image_.isNull(); }
  void SetFit(bool fit);
  bool Fit() const { return fit_; }
  // The rectangle the picture is drawn in.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  bool fit_ = true;
};

}  // namespace lumora
