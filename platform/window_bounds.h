#pragma once
// Keeps a restored window usable: inside a screen, no larger than it, not tiny.
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace lumora::platform {

inline constexpr QSize kMinimumWindowSize{200, 150};

// `wanted` moved and shrunk so that it lies wholly inside one of `screens` (their
// available areas): the screen it overlaps most, else the first. With no screens the
// rectangle comes back with only the minimum size applied.
QRect ClampWindowBounds(const QRect& wanted, const QList<QRect>& screens, QSize minimum = kMinimumWindowSize);

// Where a main window opens on a first run: two thirds of the first screen's available
// area each way, centred on it (620 x 460 at the origin without screens).
QRect FirstStartBounds(const QList<QRect>& screens);

// Gives `window` its stored geometry (as QWidget::geometry() had it when stored), fitted
// into the available areas of today's screens (ScreenInfo): a place stored on another
// screen or at another scale never opens the window off-screen. A window that already has
// a frame keeps the frame on the screen too.
void PlaceWindow(QWidget& window, const QRect& stored);

}  // namespace lumora::platform
