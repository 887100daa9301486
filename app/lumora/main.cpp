// Lumora: splash, application title, main window, event loop.
#include <QApplication>
#include <QFileInfo>
#include <QSplashScreen>
#include <QUrl>

#include <cstdio>
#include <string>
#include <vector>

#include "app/lumora/splash.h"
#include "browser/browser_texts.h"
#include "browser/desktop_commands.h"
#include "browser/main_window.h"
#include "imaging/metafile/metafile_player.h"
#include "platform/preferences.h"
#include "platform/single_instance.h"

namespace {

// The file a start names, when it names exactly one existing file.
QString FileArgument(const QStringList& arguments) {
  if (arguments.size() != 1) return QString();
  const QString& argument = arguments.front();
  const QString path = argument.startsWith(QLatin1String("file:")) ? QUrl(argument).toLocalFile() : argument;
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt has taken its own options out of the arguments by now.
  QStringList arguments = QApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();
  // A file for a program that runs already goes to it, and this start ends.
  if (const QString file = FileArgument(arguments); !file.isEmpty() && lumora::platform::SendOpenRequest(file))
    return 0;
  lumora::platform::TSingleInstanceServer server;
  if (!server.Listen())
    std::fprintf(stderr, "lumora: cannot listen for open requests at %s\n", qPrintable(server.SocketPath()));

  lumora::RegisterMetafilePlayer();
  lumora::platform::ApplyColorManagement();
  lumora::app::ShowSplash();
  QApplication::setApplicationName(lumora::browser::texts::kApplicationTitle);
  QApplication::setDesktopFileName(QStringLiteral("lumora"));

  lumora::browser::TForm1 mainWindow(arguments);
  // Tool windows are created here as they become part of the program.
  mainWindow.show();
  // Requests that came while the window was being made are shown now.
  server.SetReceiver(
      [&mainWindow](const std::vector<std::string>& macros) { mainWindow.Desktop->ExecuteOpenMacros(macros); });
  return QApplication::exec();
}
