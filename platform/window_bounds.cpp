/*
 * Fits window rectangles onto the available screen areas. FirstStartBounds picks a default
 * rectangle on the first screen. ClampWindowBounds moves and shrinks a wanted rectangle into the
 * screen it overlaps most. PlaceWindow runs that clamp on a stored client geometry with the
 * window's frame margins added, then takes the margins off again, so the whole frame lands on one
 * screen.
 */
#include "platform/window_bounds.h"

#include <QWidget>

#include <algorithm>

#include "platform/screen_info.h"

namespace lumora::platform {

QRect FirstStartBounds(const QList<QRect>& screens) {
  if (screens.isEmpty()) return QRect(0, 0, 620, 460);
  const QRect area = screens.front();
  // Worked example: a 1920 x 1080 area gives 1280 x 720, offset by (320, 180) from the area's
  // top-left.
  const QSize size(area.width() * 2 / 3, area.height() * 2 / 3);
  return QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

QRect ClampWindowBounds(const QRect& wanted, const QList<QRect>& screens, QSize minimum) {
  int width = std::max(wanted.width(), minimum.width());
  int height = std::max(wanted.height(), minimum.height());
  if (screens.isEmpty()) return QRect(wanted.topLeft(), QSize(width, height));

  // The search starts at the first screen with an area of 0, and only a strictly larger overlap
  // replaces it. A rectangle that overlaps no screen therefore goes to the first screen, and on a
  // tie the earlier screen is kept.
  const QRect* best = &screens.front();
  qint64 bestArea = 0;
  for (const QRect& screen : screens) {
    const QRect overlap = screen.intersected(QRect(wanted.topLeft(), QSize(width, height)));
    // The 64-bit product keeps large overlaps from overflowing int.
    const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
    if (area > bestArea) {
      bestArea = area;
      best = &screen;
    }
  }
  const QRect& screen = *best;
  // Shrinking to the screen first keeps each clamp's upper bound at or above its lower bound,
  // which std::clamp requires. Example: on a screen spanning 0..1920 with width 800, a wanted left
  // of 1500 becomes 1120.
  width = std::min(width, screen.width());
  height = std::min(height, screen.height());
  const int left = std::clamp(wanted.left(), screen.left(), screen.left() + screen.width() - width);
  const int top = std::clamp(wanted.top(), screen.top(), screen.top() + screen.height() - height);
  return QRect(left, top, width, height);
}

void PlaceWindow(QWidget& window, const QRect& stored) {
  // The frame's margins, known once the window manager has framed the window.
  const QRect frame = window.frameGeometry(), client = window.geometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  // The clamp works on the framed rectangle, so the client area handed to setGeometry leaves room
  // for the frame inside the screen.
  const QRect fitted = ClampWindowBounds(stored.marginsAdded(margins), ScreenInfo().AvailableAreas());
  window.setGeometry(fitted.marginsRemoved(margins));
}

}  // namespace lumora::platform
