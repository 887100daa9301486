/*
 * Carries out the main window's bookmark, preferences, external-editor, wallpaper, open-request
 * and copy commands for TForm1, working on the form's widgets and fields through the reference it
 * keeps. Bookmarks are read from a file through platform::ReadBookmarks. BookmarkList mirrors that
 * file, and the Bookmarks menu shows it after the three fixed commands. AddBookmark and
 * EditBookmarks write the file first and change the list and menu only when the write succeeds.
 * File commands act only when exactly one file is selected.
 */
#include "browser/desktop_commands.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QUrl>

#include <exception>
#include <stdexcept>

#include "browser/bookmark_editor.h"
#include "browser/browser_texts.h"
#include "browser/desktop_texts.h"
#include "browser/external_editor.h"
#include "browser/main_window.h"
#include "browser/preferences_dialog.h"
#include "browser/show_rules.h"
#include "formats/open_request.h"
#include "imaging/widgets/gif_image.h"
#include "imaging/widgets/pg_clipboard.h"
#include "imaging/widgets/pg_image.h"
#include "platform/associations.h"
#include "platform/bookmarks.h"
#include "platform/desktop.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/wait_cursor.h"
#include "platform/wallpaper.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/picture_control.h"

namespace lumora::browser {
namespace {

// The commands at the top of the Bookmarks menu, before the bookmark items.
constexpr int kFixedBookmarkItems = 3;

// A copy of `path` that the desktops take, in the program's own data folder under a name
// no other file has; empty (and the reason shown) when it cannot be made.
QString ConvertForWallpaper(const QString& path, QWidget* parent) {
  // The copy is named after the source's base name, adding a number until the name is free. For
  // example, beach.jpg with beach.bmp already present becomes beach-1.bmp, then beach-2.bmp.
  const QString folder = platform::WallpaperFolder();
  const QString base = folder + QLatin1Char('/') + QFileInfo(path).completeBaseName();
  QString target = base + QStringLiteral(".bmp");
  for (int n = 1; QFileInfo::exists(target); ++n) target = base + QStringLiteral("-%1.bmp").arg(n);
  try {
    // mkpath also succeeds when the folder already exists; a failure is thrown so it reaches the
    // same message as a failed load or save.
    if (!QDir().mkpath(folder)) throw std::runtime_error(("cannot make " + folder).toStdString());
    TPixelGraphic image;
    // encodeName gives the path in the local file-name encoding that the std::string API expects.
    image.LoadFromFile(QFile::encodeName(path).toStdString());
    image.SaveToFile(QFile::encodeName(target).toStdString());
  } catch (const std::exception& e) {
    platform::ShowError(texts::kCannotSetWallpaper + QString::fromUtf8(e.what()), parent);
    // The empty result tells SetAsWallpaper to stop.
    return QString();
  }
  return target;
}

// A menu caption showing `text` literally: "&" is no mnemonic there.
QString LiteralCaption(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

// Parented to the form, so it is destroyed together with the form.
TDesktopCommands::TDesktopCommands(TForm1& form) : QObject(&form), form_(form) {}

// Found by object name; when the menu bar has none, each caller does nothing.
QMenu* TDesktopCommands::BookmarksMenu() const { return form_.menuBar()->findChild<QMenu*>(QStringLiteral("Bookmarks1")); }

void TDesktopCommands::LoadBookmarks() {
  QMenu* menu = BookmarksMenu();
  if (!menu) return;
  const QList<QAction*> items = menu->actions();
  // Only the bookmark items after the fixed commands are removed; removeAction does not free an
  // action, so each one is deleted. An unreadable file gives an empty list.
  for (int i = kFixedBookmarkItems; i < items.size(); ++i) {
    menu->removeAction(items[i]);
    delete items[i];
  }
  BookmarkList = platform::ReadBookmarks().value_or(QStringList());
  for (const QString& folder : BookmarkList) AddBookmarkItem(folder);
}

void TDesktopCommands::AddBookmarkItem(const QString& folder) {
  QMenu* menu = BookmarksMenu();
  if (!menu) return;
  // The caption is escaped for display, while the action's data keeps the exact path that
  // OpenBookmark receives.
  QAction* item = menu->addAction(LiteralCaption(folder));
  item->setData(folder);
  connect(item, &QAction::triggered, this, [this, item] { OpenBookmark(item->data().toString()); });
}

void TDesktopCommands::OpenBookmark(const QString& folder) {
  // An empty line of a hand-edited file makes an empty item; it names no folder.
  if (folder.isEmpty()) return;
  if (!form_.STV1->SelectPath(folder)) platform::ShowError(texts::kNoSuchFileOrFolder + folder, &form_);
}

void TDesktopCommands::AddBookmark() {
  const QString folder = form_.STV1->CurrentPath();
  if (folder.isEmpty()) return;
  // The file is read again so that the duplicate check sees any changes made outside this window.
  BookmarkList = platform::ReadBookmarks().value_or(QStringList());
  if (platform::FindBookmark(BookmarkList, folder) >= 0) {
    platform::ShowMessage(folder + texts::kAlreadyBookmarked, &form_);
    return;
  }
  // The list is copied so that BookmarkList stays unchanged when the write fails.
  QStringList folders = BookmarkList;
  folders << folder;
  if (!platform::WriteBookmarks(folders)) {
    platform::ShowError(texts::kCannotWriteBookmarks + platform::BookmarkFilePath(), &form_);
    return;
  }
  BookmarkList = folders;
  AddBookmarkItem(folder);
}

void TDesktopCommands::EditBookmarks() {
  TfBMEdit editor(&form_);
  editor.FormShow(platform::ReadBookmarks().value_or(QStringList()));
  if (editor.exec() != QDialog::Accepted) return;
  if (!platform::WriteBookmarks(editor.Folders())) {
    platform::ShowError(texts::kCannotWriteBookmarks + platform::BookmarkFilePath(), &form_);
    return;
  }
  // The menu is rebuilt from the file just written.
  LoadBookmarks();
}

void TDesktopCommands::SetPreferences() {
  TfPrefs prefs(&form_);
  // The callback captures the local prefs by reference, so it may only run while this method is
  // waiting in exec.
  prefs.Associate = [&prefs](const QStringList& types) {
    if (!platform::MessageBoxes().AskYesNo(&prefs, texts::kAskAssociate)) return;
    const platform::WaitCursor hourglass;
    if (const auto error = platform::AssociateFileTypes(types, QCoreApplication::applicationFilePath()))
      platform::ShowError(*error, &prefs);
  };
  prefs.FormShow();
  if (prefs.exec() != QDialog::Accepted) return;
  form_.DeletionMode = prefs.DeletionMode();
  form_.ConfirmDeletions = prefs.ConfirmDeletions();
  // The masks are rebuilt before relisting, so the folder is listed under the new settings.
  form_.BuildFileMasks();
  form_.RelistFolder();
}

QString TDesktopCommands::SelectedFilePath() const {
  // Any other selection count gives an empty path, and the callers then return.
  return form_.SLV1->SelectedCount() == 1 ? form_.SLV1->PathOf(form_.SLV1->SelectedNames().front()) : QString();
}

void TDesktopCommands::EditExternally() {
  const QString path = SelectedFilePath();
  if (path.isEmpty()) return;
  const QString type = EditorTypeOf(path);
  const std::optional<QString> typeName = EditorTypeName(type);
  if (!typeName) {
    platform::ShowMessage(texts::kFileTypeOf + type + texts::kNotSupported, &form_);
    return;
  }
  // The command is read from the setting whose key is the type name followed by " Editor".
  const QString command = platform::ReadSetting(*typeName + QStringLiteral(" Editor"), QString());
  const std::optional<platform::TLaunch> launch =
      IsEditorSet(command) ? platform::EditorLaunch(command, path) : std::nullopt;
  if (!launch) {
    // When no editor is set, the preferences dialog is opened so one can be chosen; nothing is
    // launched in this call.
    platform::ShowMessage(texts::kSelectEditorBefore + *typeName + texts::kSelectEditorAfter, &form_);
    SetPreferences();
    return;
  }
  if (!platform::StartDetached(*launch)) platform::ShowError(texts::kCannotStart + launch->Program, &form_);
}

void TDesktopCommands::OpenWithDefaultApplication() {
  const QString path = SelectedFilePath();
  if (!path.isEmpty()) platform::OpenUrl(QUrl::fromLocalFile(path));
}

void TDesktopCommands::SetAsWallpaper(platform::TWallpaperStyle style) {
  QString file;
  // Removing the wallpaper needs no file, so an empty path is passed on.
  if (style != platform::TWallpaperStyle::Remove) {
    file = SelectedFilePath();
    if (file.isEmpty()) return;
    // Formats the desktop cannot take are replaced by a converted .bmp copy.
    if (!platform::IsWallpaperFormat(file)) file = ConvertForWallpaper(file, &form_);
    if (file.isEmpty()) return;
  }
  if (const std::optional<QString> error = platform::SetWallpaper(file, style)) platform::ShowError(*error, &form_);
}

void TDesktopCommands::ExecuteOpenMacros(const std::vector<std::string>& macros) {
  const std::optional<std::string> path = requests::LastOpenPath(macros);
  // A missing or empty path is ignored; otherwise the file is shown and the window is brought to
  // the front.
  if (!path || path->empty()) return;
  form_.ShowFile(QString::fromStdString(*path));
  form_.raise();
  form_.activateWindow();
}

void TDesktopCommands::Copy() {
  QImage picture;
  // What gets copied depends on how the shown file is displayed. The viewer's pixel graphic goes
  // through CopyToClipboard and returns early, and a video copies nothing.
  switch (DisplayKindFor(form_.ShownType)) {
    case TDisplayKind::AnimatedGif: picture = form_.GIFImage1->FirstFrameBitmap(); break;
    case TDisplayKind::Picture: picture = form_.Image1->Picture(); break;
    case TDisplayKind::Viewer:
      // The viewer is empty when the shown file failed to load.
      if (const TPixelGraphic* image = form_.PGImage1->PeekPixelGraphic(); image && !image->GetEmpty()) {
        CopyToClipboard(*image);
        return;
      }
      break;
    case TDisplayKind::Video: break;
  }
  if (picture.isNull()) return;  // nothing is shown
  QGuiApplication::clipboard()->setImage(picture);
}

}  // namespace lumora::browser
