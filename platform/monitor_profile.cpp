/*
 * Reads the _ICC_PROFILE property from the first screen's root window over the X connection Qt
 * already holds, and does so once per process. MonitorProfile guards the read with call_once and
 * then returns a copy of the cached bytes, so every later call sees the first result, even an
 * empty one.
 */
#include "platform/monitor_profile.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "imaging/core/color_management.h"

namespace lumora::platform {
namespace {

std::vector<std::uint8_t> ReadRootProperty(xcb_connection_t* connection) {
  static constexpr char kName[] = "_ICC_PROFILE";
  // Only-if-exists is set, so an absent atom comes back as XCB_ATOM_NONE instead of being created;
  // xcb replies are malloc'd, hence std::free as the deleter.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr), &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return {};
  // The length counts 32-bit units.
  const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, screen->root, atom->atom,
                                                            XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxIccProfileBytes / 4);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  // A format other than 8 means the value is not a byte string, so it is dropped rather than
  // reinterpreted.
  if (!reply || reply->format != 8) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
  return std::vector<std::uint8_t>(bytes, bytes + xcb_get_property_value_length(reply.get()));
}

}  // namespace

std::vector<std::uint8_t> MonitorProfile() {
  static std::once_flag once;
  static std::vector<std::uint8_t> profile;
  std::call_once(once, [] {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Only on the X display itself: the offscreen platform answers for X too, without one.
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) profile = ReadRootProperty(x11->connection());
  });
  return profile;
}

}  // namespace lumora::platform
