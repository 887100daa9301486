/*
 * Sets the desktop wallpaper by running the desktop's own command-line tools. DesktopFamilyOf maps
 * XDG_CURRENT_DESKTOP to a family. WallpaperCalls builds the program calls: gsettings for GNOME
 * and Cinnamon, one gdbus script for Plasma, and xfconf-query for each XFCE backdrop. SetWallpaper
 * runs them in order with Run and stops at the first failure it counts. Text placed inside
 * GVariant or script literals is quoted by GVariantString and ScriptString.
 */
#include "platform/wallpaper.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QUrl>

#include "platform/paths.h"

namespace lumora::platform {
namespace {

// The start and the finish of each process get this limit separately, so a call may take up to 20
// seconds.
constexpr int kCallTimeoutMs = 10000;
const QString kXfceChannel = QStringLiteral("xfce4-desktop");
// This is the base used when the XFCE channel lists no property ending in /last-image.
const QString kXfceFirstMonitor = QStringLiteral("/backdrop/screen0/monitor0/workspace0");

QString GnomeOptions(TWallpaperStyle style) {
  switch (style) {
    case TWallpaperStyle::Centered: return QStringLiteral("centered");
    case TWallpaperStyle::Tiled: return QStringLiteral("wallpaper");
    case TWallpaperStyle::Stretched: return QStringLiteral("stretched");
    case TWallpaperStyle::Remove: break;
  }
  // Remove maps to "none", and WallpaperCalls then sets only picture-options.
  return QStringLiteral("none");
}

// Plasma's image wallpaper fill modes.
int PlasmaFillMode(TWallpaperStyle style) {
  switch (style) {
    case TWallpaperStyle::Centered: return 6;
    case TWallpaperStyle::Tiled: return 3;
    // Stretched and Remove both give 0, but PlasmaScript writes FillMode only for styles other
    // than Remove.
    default: return 0;
  }
}

// XFCE's image-style: 0 none, 1 centred, 2 tiled, 3 stretched.
int XfceStyle(TWallpaperStyle style) {
  switch (style) {
    case TWallpaperStyle::Centered: return 1;
    case TWallpaperStyle::Tiled: return 2;
    case TWallpaperStyle::Stretched: return 3;
    case TWallpaperStyle::Remove: break;
  }
  return 0;
}

TProgramCall GSettingsSet(const QString& schema, const QString& key, const QString& value) {
  return {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value}};
}

QString PlasmaScript(const QString& uri, TWallpaperStyle style) {
  // The loop covers every desktop. Remove switches each desktop to the colour plugin; other styles
  // switch to the image plugin and write Image and FillMode into its General group. The URI goes
  // through ScriptString so that a quote in it stays inside the string literal.
  QString script = QStringLiteral("for (const d of desktops()) {");
  if (style == TWallpaperStyle::Remove) {
    script += QStringLiteral(" d.wallpaperPlugin = \"org.kde.color\";");
  } else {
    script += QStringLiteral(
                  " d.wallpaperPlugin = \"org.kde.image\";"
                  " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                  " d.writeConfig(\"Image\", %1); d.writeConfig(\"FillMode\", %2);")
                  .arg(ScriptString(uri))
                  .arg(PlasmaFillMode(style));
  }
  return script + QStringLiteral(" }");
}

struct TRun {
  bool ok = false;
  QString output;
  QString error;
};

TRun Run(const TProgramCall& call) {
  QProcess process;
  process.start(call.Program, call.Arguments);
  TRun run;
  // A program that cannot start, for example one that is not installed, reports QProcess's error
  // text.
  if (!process.waitForStarted(kCallTimeoutMs)) {
    run.error = call.Program + QStringLiteral(": ") + process.errorString();
    return run;
  }
  if (!process.waitForFinished(kCallTimeoutMs)) {
    // After kill, the wait has no limit, so the stopped process is collected before Run returns.
    process.kill();
    process.waitForFinished();
    run.error = call.Program + QStringLiteral(": no answer");
    return run;
  }
  run.output = QString::fromUtf8(process.readAllStandardOutput());
  // Only a normal exit with status 0 counts as success; a crash or a nonzero status fails and
  // takes its text from stderr.
  run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (!run.ok)
    run.error = call.Program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError()).trimmed();
  return run;
}

}  // namespace

TDesktopFamily DesktopFamilyOf(const QString& currentDesktop) {
  // The variable is a colon-separated list compared in lower case, and the first known name wins.
  // For example, "ubuntu:GNOME" skips "ubuntu" and matches "gnome".
  const QStringList names = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const QString& name : names) {
    if (name == QLatin1String("kde")) return TDesktopFamily::Plasma;
    if (name == QLatin1String("xfce")) return TDesktopFamily::Xfce;
    if (name == QLatin1String("x-cinnamon") || name == QLatin1String("cinnamon")) return TDesktopFamily::Cinnamon;
    if (name == QLatin1String("gnome") || name == QLatin1String("unity") || name == QLatin1String("budgie") ||
        name == QLatin1String("pantheon") || name == QLatin1String("gnome-classic") ||
        name == QLatin1String("gnome-flashback"))
      return TDesktopFamily::Gnome;
  }
  return TDesktopFamily::Unsupported;
}

QString GVariantString(const QString& text) {
  QString literal = QStringLiteral("'");
  for (const QChar c : text) {
    // Backslash and single quote are escaped, so it's becomes 'it\'s'.
    if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) literal += QLatin1Char('\\');
    literal += c;
  }
  return literal + QLatin1Char('\'');
}

QString ScriptString(const QString& text) {
  // A one-element JSON array is "[" + the string literal + "]".
  const QByteArray array = QJsonDocument(QJsonArray{QJsonValue(text)}).toJson(QJsonDocument::Compact);
  // For example, a"b becomes the JSON ["a\"b"], and stripping the brackets leaves "a\"b" with its
  // quotes, ready to use as a script literal.
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

std::vector<TProgramCall> WallpaperCalls(TDesktopFamily family, const QString& uri, TWallpaperStyle style,
                                         const QStringList& xfceProperties) {
  const bool remove = style == TWallpaperStyle::Remove;
  std::vector<TProgramCall> calls;
  switch (family) {
    case TDesktopFamily::Gnome:
    case TDesktopFamily::Cinnamon: {
      const QString schema = family == TDesktopFamily::Gnome ? QStringLiteral("org.gnome.desktop.background")
                                                             : QStringLiteral("org.cinnamon.desktop.background");
      if (!remove) {
        calls.push_back(GSettingsSet(schema, QStringLiteral("picture-uri"), GVariantString(uri)));
        // Only GNOME gets the picture-uri-dark key as well, set to the same URI.
        if (family == TDesktopFamily::Gnome)
          calls.push_back(GSettingsSet(schema, QStringLiteral("picture-uri-dark"), GVariantString(uri)));
      }
      // picture-options is set for every style, including Remove.
      calls.push_back(GSettingsSet(schema, QStringLiteral("picture-options"), GVariantString(GnomeOptions(style))));
      break;
    }
    case TDesktopFamily::Plasma:
      calls.push_back(
          {QStringLiteral("gdbus"),
           {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
            QStringLiteral("org.kde.plasmashell"), QStringLiteral("--object-path"), QStringLiteral("/PlasmaShell"),
            QStringLiteral("--method"), QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
            GVariantString(PlasmaScript(uri, style))}});
      break;
    case TDesktopFamily::Xfce: {
      QStringList bases;
      for (const QString& property : xfceProperties)
        if (property.endsWith(QLatin1String("/last-image"))) bases << property.chopped(int(qstrlen("/last-image")));
      if (bases.isEmpty()) bases << kXfceFirstMonitor;
      // xfconf-query is given the local file path rather than the URI.
      const QString path = QUrl(uri).toLocalFile();
      for (const QString& base : bases) {
        // With -n, xfconf-query creates a missing property. Remove sets only image-style 0 and
        // leaves last-image as it was.
        if (!remove)
          calls.push_back(
              {QStringLiteral("xfconf-query"),
               {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), base + QStringLiteral("/last-image"),
                QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"), path}});
        calls.push_back({QStringLiteral("xfconf-query"),
                         {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"),
                          base + QStringLiteral("/image-style"), QStringLiteral("-n"), QStringLiteral("-t"),
                          QStringLiteral("int"), QStringLiteral("-s"), QString::number(XfceStyle(style))}});
      }
      break;
    }
    case TDesktopFamily::Unsupported: break;
  }
  return calls;
}

bool IsWallpaperFormat(const QString& path) {
  // The suffix is lower-cased before the lookup, so "PHOTO.JPG" is accepted.
  static const QStringList kTaken = {"jpg", "jpeg", "jpe", "png", "bmp", "gif", "tif", "tiff"};
  return kTaken.contains(QFileInfo(path).suffix().toLower());
}

std::optional<QString> SetWallpaper(const QString& path, TWallpaperStyle style) {
  const TDesktopFamily family = DesktopFamilyOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
  if (family == TDesktopFamily::Unsupported)
    return QStringLiteral("Setting the wallpaper is not supported on this desktop");
  QStringList xfceProperties;
  if (family == TDesktopFamily::Xfce) {
    const TRun list = Run({QStringLiteral("xfconf-query"), {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-l")}});
    // If listing fails, the property list stays empty and WallpaperCalls falls back to
    // kXfceFirstMonitor.
    if (list.ok) xfceProperties = list.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // The path is made absolute and fully encoded, so a space becomes %20.
  const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
  for (const TProgramCall& call : WallpaperCalls(family, uri, style, xfceProperties)) {
    const TRun run = Run(call);
    // A desktop without the dark variant's key still has the picture set.
    if (!run.ok && !call.Arguments.contains(QStringLiteral("picture-uri-dark")))
      return QStringLiteral("Cannot set the wallpaper: ") + run.error;
  }
  // No text means every call that counts succeeded.
  return std::nullopt;
}

// The folder is "lumora" under DataHome().
QString WallpaperFolder() { return DataHome() + QStringLiteral("/lumora"); }

}  // namespace lumora::platform
