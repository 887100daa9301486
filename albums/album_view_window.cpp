#include "albums/album_view_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_image.h"

namespace lumora::albums {

TAlbumViewWindow::TAlbumViewWindow(QWidget* owner, const QString& path, std::unique_ptr<TPixelGraphic> picture)
    : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("AlbumViewWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(path);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  viewer_ = new TPGImage(this);
  viewer_->SetCenter(true);
  layout->addWidget(viewer_);
  const QSize size(picture->Width(), picture->Height());
  viewer_->TakePixelGraphic(std::move(picture));
  // A picture smaller than the screen gets a window of its size (and the viewer's frame);
  // a larger one is shown in a window that fits the screen.
  const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 768);
  if (size.width() < room.width() && size.height() < room.height()) resize(size + QSize(4, 4));
  else resize(room * 3 / 4);
}

}  // namespace lumora::albums
