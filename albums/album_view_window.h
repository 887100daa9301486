#pragma once
// "View Image": one album entry's picture, turned as the entry is, in a window of its
// own titled with the file's name. It belongs to the album maker, is not modal and goes
// away when closed.
#include <QWidget>

#include <memory>

namespace lumora {
class TPixelGraphic;
class TPGImage;
}  // namespace lumora

namespace lumora::albums {

class TAlbumViewWindow : public QWidget {
  Q_OBJECT
 public:
  TAlbumViewWindow(QWidget* owner, const QString& path, std::unique_ptr<TPixelGraphic> picture);
  TPGImage* Viewer() const { return viewer_; }

 private:
  TPGImage* viewer_ = nullptr;
};

}  // namespace lumora::albums
