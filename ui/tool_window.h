#pragma once
// What a tool window (file manager, search, EXIF data, print preview, editor, ...) is
// made from. A tool window never holds the main window: it gets the folder, the
// selection and the seams as values, and asks the browser for the few things it may
// change through TBrowserLink. Tests build the inputs by hand.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace lumora::platform {
class TMessageBoxes;
class TSettingsStore;
}  // namespace lumora::platform

namespace lumora::ui {

// What a tool window may ask of the browser once it is open.
class TBrowserLink {
 public:
  virtual ~TBrowserLink() = default;
  // Selects the file's folder in the tree and the file in the list, and shows it.
  virtual void ShowFileInBrowser(const QString& path) = 0;
  // Opens the program's help window on a topic (the main window's help); a link without
  // help shows nothing.
  virtual void ShowHelpTopic(int /*topic*/) {}
  // Lists the shown folder again (files were added, moved, renamed or deleted).
  virtual void RelistFolder() = 0;
  // The folder the browser's list shows now, or "" (files are moved and copied there).
  virtual QString ShownFolder() const = 0;
  // The names the browser's list shows now (its mask applied), in its order; a link
  // without a list shows none.
  virtual QStringList ListedFiles() const { return {}; }

  // A window that follows the browser's selection (EXIF data, properties, ...) asks here
  // once, usually when it is made: `onSelected` gets the path of each file the user
  // selects alone in the list, until `follower` is destroyed.
  void FollowSelection(QObject* follower, std::function<void(const QString& path)> onSelected);

 protected:
  // The browser calls this when the user selected `path` alone in its list.
  void SelectionMovedTo(const QString& path);

 private:
  struct TFollower {
    QPointer<QObject> Window;
    std::function<void(const QString&)> OnSelected;
  };
  std::vector<TFollower> followers_;
};

struct TToolInputs {
  QString Folder;             // the folder the main list shows, or ""
  QStringList SelectedFiles;  // full paths, in list order
  QStringList ListedFiles;    // the names the main list shows, in list order
  QString CurrentFile;        // the file the preview pane shows, or ""
  platform::TSettingsStore* Settings = nullptr;
  platform::TMessageBoxes* Messages = nullptr;
  TBrowserLink* Browser = nullptr;  // null where no browser is there (tests, lumora-view)
  QWidget* Owner = nullptr;         // the window the tool window stays above
};

}  // namespace lumora::ui
