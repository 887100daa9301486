#pragma once
// The picture alone on a black screen (F11, View > Full Screen). It shows what the main
// window's pane shows and follows it: Next and Previous step the main window's list, the
// slide show runs on; Escape or F11 leaves, the main window showing the last picture.
#include <QWidget>

#include "browser/picture_preloader.h"

namespace lumora {
class TPGImage;
}  // namespace lumora

namespace lumora::browser {

class TForm1;

class TFullScreenView : public QWidget {
  Q_OBJECT
 public:
  explicit TFullScreenView(TForm1& form);
  // Takes the picture the main window shows now; black when it shows none.
  void TakeShownPicture();
  // A display copy made ahead for the picture the main window is about to show; the next
  // TakeShownPicture offers it to the viewer, which draws it where its own build agrees.
  void OfferCopyAhead(TPreparedCopy copy) { copyAhead_ = std::move(copy); }
  // The display copy this screen draws a picture through, made beside a picture read ahead.
  TPicturePreloader::TCopyMaker CopyMaker() const;
  TPGImage* Viewer = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TForm1& form_;
  TPreparedCopy copyAhead_;
};

// The full screen of `form` while it is shown, else nullptr.
TFullScreenView* FullScreenViewOf(const TForm1& form);
// Enters full screen, or leaves it.
void ToggleFullScreen(TForm1& form);

}  // namespace lumora::browser
