/*
 * Keeps a QImage copy of a picture and paints it centred, scaled with its aspect ratio kept when
 * fit_ is set.
 */
#include "imaging/dialogs/picture_pane.h"

#include <QPainter>

#include "imaging/widgets/pg_draw.h"

namespace lumora {

TPicturePane::TPicturePane(QWidget* parent) : QWidget(parent) {}

void TPicturePane::SetPicture(const TPixelGraphic* picture) {
  image_ = picture && !picture->GetEmpty() ? ToQImage(*picture) : QImage();
  update();
}

void TPicturePane::SetFit(bool fit) {
  fit_ = fit;
  update();
}

QRect TPicturePane::PictureRect() const {
  if (image_.isNull()) return {};
  QSize size = image_.size();
  if (fit_) size.scale(this->size(), Qt::KeepAspectRatio);
  // The offsets go negative when an unfitted picture is larger than the pane, which clips both
  // sides equally. A 200x100 picture fitted into 100x100 is drawn at (0,25), 100x50.
  return QRect((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void TPicturePane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!image_.isNull()) painter.drawImage(PictureRect(), image_);
}

}  // namespace lumora
