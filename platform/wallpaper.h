#pragma once
// The desktop wallpaper: one call for the three placements and removal, served by the
// running desktop's own interface (GNOME-family settings, the Plasma shell's scripting
// interface, XFCE's settings channel). The programs are started with argument lists;
// names travel quoted for each interface, so no name can change what is asked.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumora::platform {

enum class TWallpaperStyle { Centered, Tiled, Stretched, Remove };
enum class TDesktopFamily { Gnome, Cinnamon, Plasma, Xfce, Unsupported };

// The family of desktops named by an XDG_CURRENT_DESKTOP value ("ubuntu:GNOME", ...).
TDesktopFamily DesktopFamilyOf(const QString& currentDesktop);

// A GVariant string literal: in single quotes, '\' and '\'' escaped.
QString GVariantString(const QString& text);
// A JavaScript string literal (JSON): '"', '\' and control characters escaped.
QString ScriptString(const QString& text);

struct TProgramCall {
  QString Program;
  QStringList Arguments;
  bool operator==(const TProgramCall&) const = default;
};

// The calls that set (or remove) the wallpaper on a desktop of `family`; `uri` is the
// picture's file URI (unused for Remove). XFCE needs the properties it has
// (`xfceProperties`, from "xfconf-query -c xfce4-desktop -l"); none there: the first
// monitor's.
std::vector<TProgramCall> WallpaperCalls(TDesktopFamily family, const QString& uri, TWallpaperStyle style,
                                         const QStringList& xfceProperties = {});

// Whether the desktops take the file as it is; other formats are converted first.
bool IsWallpaperFormat(const QString& path);

// Sets the wallpaper on the running desktop (XDG_CURRENT_DESKTOP). Nothing on success,
// else the message to show: "Setting the wallpaper is not supported on this desktop", or
// "Cannot set the wallpaper: " and the failing program's reason.
std::optional<QString> SetWallpaper(const QString& path, TWallpaperStyle style);

// Where converted wallpapers are kept: $XDG_DATA_HOME/lumora (else ~/.local/share/lumora).
QString WallpaperFolder();

}  // namespace lumora::platform
