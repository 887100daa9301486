// The main window's bookmarks, preferences and clipboard commands.
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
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
  // The copy's name is the source's name up to its last suffix, e.g. "trip.v2.png" becomes
  // "trip.v2.bmp" in this folder.
  const QString folder = platform::WallpaperFolder();
  const QString base = folder + QLatin1Char('/') + QFileInfo(path).completeBaseName();
  QString target = base + QStringLiteral(".bmp");
  // Existing names are skipped by number: if "trip.bmp" and "trip-1.bmp" exist, the copy becomes
  // "trip-2.bmp".
  for (int n = 1; QFileInfo::exists(target); ++n) target = base + QStringLiteral("-%1.bmp").arg(n);
  try {
    // A failure to make the folder is thrown so it reaches the same message and empty result as a
    // failed load or save.
    if (!QDir().mkpath(folder)) throw std::runtime_error(("cannot make " + folder).toStdString());
    TPixelGraphic image;
    image.LoadFromFile(QFile::encodeName(path).toStdString());
    image.SaveToFile(QFile::encodeName(target).toStdString());
  } catch (const std::exception& e) {
    // The library's text is appended to the fixed message. The empty return tells SetAsWallpaper
    // to stop.
    platform::ShowError(texts::kCannotSetWallpaper + QString::fromUtf8(e.what()), parent);
    return QString();
  }
  return target;
}

// A menu caption showing `text` literally: "&" is no mnemonic there.
QString LiteralCaption(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

// Found by object name; null when the menu bar has no such menu, and every caller then does
// nothing.
QMenu* TForm1::BookmarksMenu() const { return menuBar()->findChild<QMenu*>(QStringLiteral("Bookmarks1")); }

void TForm1::LoadBookmarks() {
  QMenu* menu = BookmarksMenu();
  if (!menu) return;
  const QList<QAction*> items = menu->actions();
  // The first three actions match the table's three Bookmarks rows (Add, Edit, separator).
  // Everything after them is a bookmark item added by AddBookmarkItem, so it is removed and
  // deleted.
  for (int i = kFixedBookmarkItems; i < items.size(); ++i) {
    menu->removeAction(items[i]);
    delete items[i];
  }
  // A file that cannot be read gives an empty list, leaving only the fixed items.
  BookmarkList = platform::ReadBookmarks().value_or(QStringList());
  for (const QString& folder : BookmarkList) AddBookmarkItem(folder);
}

void TForm1::AddBookmarkItem(const QString& folder) {
  QMenu* menu = BookmarksMenu();
  if (!menu) return;
  QAction* item = menu->addAction(LiteralCaption(folder));
  item->setData(folder);
  // The folder travels in the action's data and is read at click time. The connection's context is
  // the form.
  connect(item, &QAction::triggered, this, [this, item] { BookmarkItemClick(item->data().toString()); });
}

void TForm1::BookmarkItemClick(const QString& folder) {
  // An empty line of a hand-edited file makes an empty item; it names no folder.
  if (folder.isEmpty()) return;
  if (!STV1->SelectPath(folder)) platform::ShowError(texts::kNoSuchFileOrFolder + folder, this);
}

void TForm1::AddBookmark1Click() {
  const QString folder = STV1->CurrentPath();
  if (folder.isEmpty()) return;
  // The file is read again so the duplicate check and the write start from its current contents.
  BookmarkList = platform::ReadBookmarks().value_or(QStringList());
  if (platform::FindBookmark(BookmarkList, folder) >= 0) {
    platform::ShowMessage(folder + texts::kAlreadyBookmarked, this);
    return;
  }
  QStringList folders = BookmarkList;
  folders << folder;
  // BookmarkList and the menu change only after the write succeeds; on failure both stay as they
  // were.
  if (!platform::WriteBookmarks(folders)) {
    platform::ShowError(texts::kCannotWriteBookmarks + platform::BookmarkFilePath(), this);
    return;
  }
  BookmarkList = folders;
  AddBookmarkItem(folder);
}

void TForm1::EditBookmarks1Click() {
  TfBMEdit editor(this);
  // The editor is filled from the file. Only an accepted dialog is written back, and LoadBookmarks
  // then rebuilds the whole menu from that file.
  editor.FormShow(platform::ReadBookmarks().value_or(QStringList()));
  if (editor.exec() != QDialog::Accepted) return;
  if (!platform::WriteBookmarks(editor.Folders())) {
    platform::ShowError(texts::kCannotWriteBookmarks + platform::BookmarkFilePath(), this);
    return;
  }
  LoadBookmarks();
}

void TForm1::SetPreferences1Click() {
  TfPrefs prefs(this);
  // The callback captures the dialog by reference, so it is only used while exec below runs.
  prefs.Associate = [&prefs](const QStringList& types) {
    if (!platform::MessageBoxes().AskYesNo(&prefs, texts::kAskAssociate)) return;
    const platform::WaitCursor hourglass;
    if (const auto error = platform::AssociateFileTypes(types, QCoreApplication::applicationFilePath()))
      platform::ShowError(*error, &prefs);
  };
  prefs.FormShow();
  if (prefs.exec() != QDialog::Accepted) return;
  DeletionMode = prefs.DeletionMode();
  ConfirmDeletions = prefs.ConfirmDeletions();
  // Masks are rebuilt before the relist so the new listing uses the accepted preferences.
  BuildFileMasks();
  RelistFolder();
}

QString TForm1::SelectedFilePath() const {
  // Empty unless exactly one file is selected, which makes each caller below a no-op for zero or
  // several files.
  return SLV1->SelectedCount() == 1 ? SLV1->PathOf(SLV1->SelectedNames().front()) : QString();
}

void TForm1::EditFile1Click() {
  const QString path = SelectedFilePath();
  if (path.isEmpty()) return;
  const QString type = EditorTypeOf(path);
  const std::optional<QString> typeName = EditorTypeName(type);
  if (!typeName) {
    platform::ShowMessage(texts::kFileTypeOf + type + texts::kNotSupported, this);
    return;
  }
  // The setting key is the type's name plus " Editor".
  const QString command = platform::ReadSetting(*typeName + QStringLiteral(" Editor"), QString());
  const std::optional<platform::TLaunch> launch =
      IsEditorSet(command) ? platform::EditorLaunch(command, path) : std::nullopt;
  if (!launch) {
    platform::ShowMessage(texts::kSelectEditorBefore + *typeName + texts::kSelectEditorAfter, this);
    // With no usable editor, the preferences open and the edit is not retried afterwards.
    SetPreferences1Click();
    return;
  }
  if (!platform::StartDetached(*launch)) platform::ShowError(texts::kCannotStart + launch->Program, this);
}

void TForm1::OpenWithDefaultApplication1Click() {
  const QString path = SelectedFilePath();
  if (!path.isEmpty()) platform::OpenUrl(QUrl::fromLocalFile(path));
}

void TForm1::SetAsWallpaper(platform::TWallpaperStyle style) {
  QString file;
  // Remove needs no selection and passes an empty file name.
  if (style != platform::TWallpaperStyle::Remove) {
    file = SelectedFilePath();
    if (file.isEmpty()) return;
    if (!platform::IsWallpaperFormat(file)) file = ConvertForWallpaper(file, this);
    if (file.isEmpty()) return;
  }
  if (const std::optional<QString> error = platform::SetWallpaper(file, style)) platform::ShowError(*error, this);
}

void TForm1::Centered1Click() { SetAsWallpaper(platform::TWallpaperStyle::Centered); }
void TForm1::Tiled1Click() { SetAsWallpaper(platform::TWallpaperStyle::Tiled); }
void TForm1::Stretched1Click() { SetAsWallpaper(platform::TWallpaperStyle::Stretched); }
void TForm1::RemoveWallpaper1Click() { SetAsWallpaper(platform::TWallpaperStyle::Remove); }

void TForm1::LumoraDdeServerExecuteMacro(const std::vector<std::string>& macros) {
  // Only the last open path among the macros is shown; none or an empty one does nothing.
  const std::optional<std::string> path = requests::LastOpenPath(macros);
  if (!path || path->empty()) return;
  ShowFile(QString::fromStdString(*path));
  raise();
  activateWindow();
}

void TForm1::Copy1Click() {
  QImage picture;
  // Video leaves the picture null, so nothing is copied. The viewer copies its own graphic and
  // returns before the null check.
  switch (DisplayKindFor(ShownType)) {
    case TDisplayKind::AnimatedGif: picture = GIFImage1->FirstFrameBitmap(); break;
    case TDisplayKind::Picture: picture = Image1->Picture(); break;
    case TDisplayKind::Viewer:
      // The viewer is empty when the shown file failed to load.
      if (const TPixelGraphic* image = PGImage1->PeekPixelGraphic(); image && !image->GetEmpty()) {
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
