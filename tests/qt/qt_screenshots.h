#pragma once
// Screenshots for the Qt tests: with LUMORA_SCREENSHOT_DIR set and an X display
// (xvfb-run), the whole screen is saved there with ImageMagick's import once the
// pending events are through; elsewhere nothing happens.
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QtTest>

namespace lumora::test {

inline void CaptureScreen(const QString& name) {
  const QString dir = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
  if (dir.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) return;
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QTest::qWait(25);
  }
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), dir + "/" + name});
}

}  // namespace lumora::test
