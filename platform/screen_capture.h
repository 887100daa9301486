#pragma once
// A copy of the whole screen, for the editor's screen capture. Where the platform does
// not let a program read the screen (a Wayland session without a grab permission, a
// display server that hands back nothing), the grab fails with a reason instead of
// giving a black picture.
#include <QImage>
#include <QString>

namespace lumora::platform {

struct TScreenGrab {
  QImage Image;      // null on failure
  int Depth = 24;    // bits per pixel of the screen the picture came from
  QString Failure;   // why the grab failed, "" on success
};

TScreenGrab GrabScreen();

}  // namespace lumora::platform
