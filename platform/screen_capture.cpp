#include "platform/screen_capture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace lumora::platform {
namespace {

bool IsWayland(const QString& platformName) { return platformName.startsWith(QLatin1String("wayland")); }

// True when one of the program's own visible windows on `screen` draws something that
// is not black: a black grab of that screen is then a refusal, not the picture.
bool OwnWindowShowsContent(const QScreen* screen) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() || widget->isMinimized() || widget->screen() != screen) continue;
    if (!widget->windowHandle() || !widget->windowHandle()->isExposed()) continue;
    if (!widget->frameGeometry().intersects(screen->geometry())) continue;
    if (!IsAllBlack(widget->grab().toImage())) return true;
  }
  return false;
}

}  // namespace

bool IsAllBlack(const QImage& image) {
  if (image.isNull()) return true;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if ((row[x] & 0x00FFFFFFu) != 0) return false;
  }
  return true;
}

QString ScreenGrabFailure(const QString& platformName, const QImage& grab, bool screenShowsContent) {
  if (IsWayland(platformName)) return QString::fromLatin1(kGrabWayland);
  if (grab.isNull() || grab.width() < 1 || grab.height() < 1) return QString::fromLatin1(kGrabFailed);
  // An X server that may not be read (a compositor, a security policy) hands back black.
  // Other platforms (offscreen, minimal) draw the screen from our own windows as they are.
  if (platformName == QLatin1String("xcb") && screenShowsContent && IsAllBlack(grab))
    return QString::fromLatin1(kGrabBlack);
  return {};
}

TScreenGrab GrabScreen() {
  TScreenGrab grab;
  const QString platformName = QGuiApplication::platformName();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    grab.Failure = QString::fromLatin1(kGrabNoScreen);
    return grab;
  }
  grab.Depth = screen->depth();
  // A Wayland session is refused before asking: its grab would be an empty picture.
  QImage image;
  if (!IsWayland(platformName)) image = screen->grabWindow(0).toImage();
  // Only a black picture costs the look at our own windows.
  const bool showsContent =
      platformName == QLatin1String("xcb") && !image.isNull() && IsAllBlack(image) && OwnWindowShowsContent(screen);
  grab.Failure = ScreenGrabFailure(platformName, image, showsContent);
  if (grab.Failure.isEmpty()) grab.Image = std::move(image);
  return grab;
}

}  // namespace lumora::platform
