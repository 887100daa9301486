#include "platform/screen_capture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace lumora::platform {

TScreenGrab GrabScreen() {
  TScreenGrab grab;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    grab.Failure = QStringLiteral("There is no screen to capture.");
    return grab;
  }
  grab.Depth = screen->depth();
  grab.Image = screen->grabWindow(0).toImage();
  if (grab.Image.isNull()) grab.Failure = QStringLiteral("The screen could not be captured.");
  return grab;
}

}  // namespace lumora::platform
