#pragma once
// A copy of the whole screen, for the editor's screen capture. Where the platform does
// not let a program read the screen (a Wayland session, a display server that hands back
// nothing or a black picture while our own windows show on it), the grab fails with a
// reason instead of giving a black picture.
#include <QImage>
#include <QString>

namespace lumora::platform {

struct TScreenGrab {
  QImage Image;     // null on failure
  int Depth = 24;   // bits per pixel of the screen the picture came from
  QString Failure;  // why the grab failed, "" on success
};

TScreenGrab GrabScreen();

// The failure texts of a grab.
inline constexpr char kGrabNoScreen[] = "There is no screen to capture.";
inline constexpr char kGrabFailed[] = "The screen could not be captured.";
inline constexpr char kGrabWayland[] =
    "Screen capture is not available in a Wayland session: the desktop does not let programs read the screen.";
inline constexpr char kGrabBlack[] = "The screen could not be captured: the display server returned a black picture.";

// Why a grab taken on `platformName` is refused, "" when it is usable: Wayland sessions
// give no grab, a null picture is a failed grab, and on X an all-black picture is one when
// the screen is known to show something that is not black (`screenShowsContent`).
QString ScreenGrabFailure(const QString& platformName, const QImage& grab, bool screenShowsContent);

// True when every pixel of the picture is black (a null picture counts as black).
bool IsAllBlack(const QImage& image);

}  // namespace lumora::platform
