#pragma once
// The main window's commands that reach the desktop: bookmarks, preferences, external
// editors and the default application, the wallpaper, the clipboard and the open
// requests of the shell. The window's command rows call them; they read and change the
// window only through its public state.
#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

class QMenu;

namespace lumora::platform {
enum class TWallpaperStyle;
}  // namespace lumora::platform

namespace lumora::browser {

class TForm1;

class TDesktopCommands : public QObject {
 public:
  explicit TDesktopCommands(TForm1& form);

  // The Bookmarks menu's items after its fixed commands, read from the bookmark file.
  void LoadBookmarks();
  void AddBookmark();
  void EditBookmarks();
  void OpenBookmark(const QString& folder);
  QStringList BookmarkList;

  void SetPreferences();
  // The selected file into the editor stored for its type, or the desktop's handler.
  void EditExternally();
  void OpenWithDefaultApplication();
  void SetAsWallpaper(platform::TWallpaperStyle style);
  void Copy();
  // Open requests of the shell and of later starts: the last open macro's file is shown;
  // the tree and the list keep their folder.
  void ExecuteOpenMacros(const std::vector<std::string>& macros);

 private:
  QMenu* BookmarksMenu() const;
  void AddBookmarkItem(const QString& folder);
  QString SelectedFilePath() const;

  TForm1& form_;
};

}  // namespace lumora::browser
