/*
 * Builds the main window's command table. Each row gives a menu or bar path, an object name, a
 * caption, a handler, and optionally a key, a selection rule, flags and a standard style icon.
 * Handlers are either TForm1 members or small free functions and template instances that take the
 * form. Template instances let one generic function serve many rows: a tool window type, a
 * TDesktopCommands member, a wallpaper style or a help topic is fixed per row at compile time.
 * MainWindowCommands hands the whole table out as a read-only span.
 */
#include "browser/main_window_commands.h"

#include <QUrl>

#include "albums/album_maker.h"
#include "browser/about_window.h"
#include "browser/browser_texts.h"
#include "browser/desktop_commands.h"
#include "browser/file_manager.h"
#include "browser/full_screen_view.h"
#include "browser/help_window.h"
#include "browser/main_window.h"
#include "browser/search_window.h"
#include "editor/editor_window.h"
#include "platform/desktop.h"
#include "platform/wallpaper.h"
#include "thumbnails/sheet_creator_window.h"
#include "thumbnails/thumbnails_window.h"
#include "tools/convert_window.h"
#include "tools/exif_window.h"
#include "tools/file_prop_window.h"
#include "tools/inc_rename_window.h"

namespace lumora::browser {
namespace {

using ui::kAtLeastOne;
using ui::kCheckable;
using ui::kExactlyOne;
using ui::kWidget;
// Rows that set flags or an icon must also fill the selection rule before them, because the fields
// are positional. This name gives those tool bar rows a short way to write it.
constexpr ui::TSelectionRule kAlways = ui::kAlways;
using S = QStyle;
// FormKeyDown builds its key from the pressed key plus only the keypad modifier. So these two
// bindings match the numeric keypad's + and − and never the keys on the main row.
constexpr auto kNumPlus = Qt::KeypadModifier | Qt::Key_Plus;
constexpr auto kNumMinus = Qt::KeypadModifier | Qt::Key_Minus;

// Opens (or brings back) the tool window W with the browser's inputs of the moment.
template <class W>
void OpenTool(TForm1& form) {
  // The inputs are taken at the moment of the click, so the tool sees the folder and selection
  // current then, not those from when the table was built.
  form.Tools.Open<W>(form.ToolInputs());
}

// The commands that reach the desktop (see desktop_commands.h).
using D = TDesktopCommands;
// Turning each member pointer into its own plain function lets a row store it like any other
// handler. The call always goes through the form's Desktop object.
template <void (TDesktopCommands::*Run)()>
void Desktop(TForm1& form) {
  (form.Desktop->*Run)();
}

using W = platform::TWallpaperStyle;
// The style is a template argument, so each of the four wallpaper rows, Remove included, is a
// distinct function with no captured state.
template <platform::TWallpaperStyle Style>
void Wallpaper(TForm1& form) {
  form.Desktop->SetAsWallpaper(Style);
}

// The topic is fixed per row; "Feature Overview..." and "Contents" both open kHelpContents.
template <int Topic>
void HelpTopic(TForm1& form) {
  form.ShowHelpTopic(Topic);
}

// The explorer's "ThumbLumo Creator" button opens the creator the main window opens.
void OpenThumbnailExplorer(TForm1& form) {
  // Get is used rather than Open so the opener can be set before Present. Every opening sets it
  // again, so the explorer's button always opens the creator for this form with fresh inputs.
  auto& explorer = form.Tools.Get<thumbnails::TfrmThumbnails>(form.ToolInputs());
  explorer.SetSheetCreatorOpener([&form] { OpenTool<thumbnails::TfrmThumbEdit>(form); });
  explorer.Present(form.ToolInputs());
}

// Closing the main window is the whole quit command.
void Quit(TForm1& form) { form.close(); }
// Both contact rows hand a fixed URL from the texts to the platform's opener; the form is not
// used.
void WebSite(TForm1&) { platform::OpenUrl(QUrl(texts::kWebSite)); }
void SupportMail(TForm1&) { platform::OpenUrl(QUrl(texts::kSupportMail)); }

void About(TForm1& form) {
  // The dialog lives on the stack, parented to the form, and exec blocks until it is closed, after
  // which it is destroyed.
  TAboutWindow about(&form);
  about.exec();
}

using TRow = ui::TCommand<TForm1>;
// Rows whose caption is "-" and whose name is empty are separators. Rows that give no selection
// rule take the table type's default. The popup rows name one, e.g. Delete1 needs kAtLeastOne
// while RenameFile2 needs kExactlyOne. "Seconds" has no handler and the kWidget flag. Several
// commands appear in more than one place with the same handler, such as EditFileinLumora1Click
// under File, Edit and Popup.
const TRow kCommands[] = {
    {"File", "Movefilestoselecteddirectory1", "Move files...", &OpenTool<TfSelectFiles>},
    {"File/Edit File", "EditFileinLumora1", "In Lumora", &TForm1::EditFileinLumora1Click, Qt::Key_F8},
    {"File/Edit File", "EditFile1", "In External Editor", &Desktop<&D::EditExternally>},
    {"File/Edit File", "OpenWithDefaultApplication1", "Open with the default application",
     &Desktop<&D::OpenWithDefaultApplication>},
    {"File", "RenameFile1", "Rename File...", &TForm1::RenameFile1Click, Qt::Key_F2},
    {"File", "DeleteFile1", "Delete File", &TForm1::DeleteFile1Click, Qt::Key_Delete},
    {"File", "FileAttributes1", "File Attributes...", &TForm1::FileAttributes1Click},
    {"File", "", "-"},
    {"File", "SearchFiles1", "Search Files...", &OpenTool<TfSearch>, Qt::Key_F3},
    {"File", "", "-"},
    {"File", "PageSetup1", "Page Setup...", &TForm1::PageSetup1Click},
    {"File", "Print1", "Print Folder Listing", &TForm1::Print1Click},
    {"File", "PrintImage1", "Print Image", &TForm1::PrintImage1Click},
    {"File", "", "-"},
    {"File", "SetPreferences1", "Set Preferences...", &Desktop<&D::SetPreferences>},
    {"File", "SetColor1", "Set Color...", &TForm1::SetColorClick},
    {"File", "", "-"},
    {"File", "Quit1", "Quit", &Quit},

    {"Edit", "Copy1", "Copy to clipboard", &Desktop<&D::Copy>},
    {"Edit", "OpenLumoraEditor1", "Open Lumora Editor", &TForm1::EditFileinLumora1Click},
    {"Edit", "OpenExternalEditor1", "Open External Editor", &Desktop<&D::EditExternally>},

    {"View", "FullScreen1", "Full Screen", &ToggleFullScreen, Qt::Key_F11},

    {"Bookmarks", "AddBookmark1", "Add Bookmark", &Desktop<&D::AddBookmark>},
    {"Bookmarks", "EditBookmarks1", "Edit Bookmarks...", &Desktop<&D::EditBookmarks>},
    {"Bookmarks", "", "-"},

    {"Tools", "LumoMover1", "LumoMover", &OpenTool<TfSelectFiles>},
    {"Tools", "LumoSearch1", "LumoSearch", &OpenTool<TfSearch>},
    {"Tools", "LumoEditor1", "LumoEditor", &OpenTool<editor::TfrmAcquire>},
    {"Tools", "AlbumMaker1", "LumoAlbums", &OpenTool<albums::TfAlbum>},
    {"Tools", "LumoConverter1", "LumoConverter", &OpenTool<tools::TfrmConvert>},
    {"Tools", "ThumbnailExplorer1", "Thumbnail Explorer", &OpenThumbnailExplorer},
    {"Tools", "ThumbLumoCreator1", "ThumbLumo Creator", &OpenTool<thumbnails::TfrmThumbEdit>},

    {"Help", "Features1", "Feature Overview...", &HelpTopic<kHelpContents>, Qt::Key_F1},
    {"Help", "Help2", "Contents", &HelpTopic<kHelpContents>},
    {"Help", "SearchForHelpOn1", "Search For Help On...", &HelpTopic<kHelpKeywordSearch>},
    {"Help", "HowToUseHelp1", "How To Use Help...", &HelpTopic<kHelpOnHelp>},
    {"Help", "", "-"},
    {"Help/Contacting us...", "Gotoourwebsite1", "Go to our web site", &WebSite},
    {"Help/Contacting us...", "emailus1", "email us", &SupportMail},
    {"Help", "", "-"},
    {"Help", "About1", "About Lumora", &About},

    {"Popup", "EditwithLumora1", "Edit with Lumora...", &TForm1::EditFileinLumora1Click, {}, kExactlyOne},
    {"Popup", "EditwithExternalEditor1", "Edit with External Editor...", &Desktop<&D::EditExternally>, {}, kExactlyOne},
    {"Popup", "OpenWithDefaultApplication2", "Open with the default application",
     &Desktop<&D::OpenWithDefaultApplication>, {}, kExactlyOne},
    {"Popup", "ConvertwithLumoConverter1", "Convert with LumoConverter...", &OpenTool<tools::TfrmConvert>, {},
     kExactlyOne},
    {"Popup", "", "-"},
    {"Popup", "RenameFile2", "Rename File (F2)", &TForm1::RenameFile1Click, {}, kExactlyOne},
    {"Popup", "Delete1", "Delete Files (Del)", &TForm1::DeleteFile1Click, {}, kAtLeastOne},
    {"Popup", "FileAttributes2", "File Attributes...", &TForm1::FileAttributes1Click, {}, kExactlyOne},
    {"Popup", "IncrementalRenameFiles1", "Incremental Rename...", &OpenTool<tools::TfrmIncRename>},
    {"Popup", "", "-"},
    {"Popup", "EXIFData1", "EXIF Data...", &OpenTool<tools::TfrmEXIF>, {}, kExactlyOne},
    {"Popup", "ImageProperties1", "Image Properties...", &OpenTool<tools::TfrmFileProp>, {}, kExactlyOne},
    {"Popup", "PrintImage2", "Print Image", &TForm1::PrintImage1Click},
    {"Popup", "", "-"},
    {"Popup", "ZoomIn1", "Zoom In (+)", &TForm1::ZoomIn1Click, kNumPlus},
    {"Popup", "ZoomOut1", "Zoom Out (-)", &TForm1::RefreshFile1Click, kNumMinus},
    {"Popup", "", "-"},
    {"Popup", "ViewAllFiles1", "View All Files", &TForm1::ViewAllFiles1Click, {}, kAlways, kCheckable},
    {"Popup", "Update1", "Refresh List (F5)", &TForm1::Update1Click, Qt::Key_F5},
    {"Popup", "", "-"},
    {"Popup/Set As Wallpaper", "Centered1", "Centered", &Wallpaper<W::Centered>},
    {"Popup/Set As Wallpaper", "Tiled1", "Tiled", &Wallpaper<W::Tiled>},
    {"Popup/Set As Wallpaper", "Stretched1", "Stretched", &Wallpaper<W::Stretched>},
    {"Popup", "RemoveWallpaper1", "Remove Wallpaper", &Wallpaper<W::Remove>},

    {"TreePopup", "AddFolder1", "Add Folder...", &TForm1::AddFolder1Click},
    {"TreePopup", "DeleteFolder1", "Delete Folder", &TForm1::DeleteFolder1Click},
    {"TreePopup", "Refresh1", "Refresh", &TForm1::Refresh1Click},

    // The tool bar; "Seconds" is the slide show's interval edit with its spin arrows.
    {"Tool", "PreviousImageButton", "Previous Image", &TForm1::PreviousImageButtonClick, {}, kAlways, 0,
     S::SP_ArrowLeft},
    {"Tool", "NextImageButton", "Next Image", &TForm1::NextImageButtonClick, {}, kAlways, 0, S::SP_ArrowRight},
    {"Tool", "", "-"},
    {"Tool", "Seconds", "", nullptr, {}, kAlways, kWidget},
    {"Tool", "LumoraBtn", "Run a Lumora", &TForm1::LumoraBtnClick, {}, kAlways, kCheckable, S::SP_MediaPlay},
    {"Tool", "", "-"},
    {"Tool", "MoveButton", "LumoMover", &OpenTool<TfSelectFiles>, {}, kAlways, 0, S::SP_FileDialogToParent},
    {"Tool", "tbAcquire", "Image Editor / Acquire Images from Twain Device", &OpenTool<editor::TfrmAcquire>,
     {}, kAlways, 0, S::SP_DesktopIcon},
    {"Tool", "tbPhotoAlbum", "LumoAlbums", &OpenTool<albums::TfAlbum>, {}, kAlways, 0, S::SP_FileDialogContentsView},
    {"Tool", "ToolButton1", "LumoConverter", &OpenTool<tools::TfrmConvert>, {}, kAlways, 0, S::SP_BrowserReload},
    {"Tool", "SearchButton", "Search Engine", &OpenTool<TfSearch>, {}, kAlways, 0, S::SP_FileDialogInfoView},
    {"Tool", "tbThumbLumo", "Thumbnail Explorer", &OpenThumbnailExplorer, {}, kAlways, 0,
     S::SP_FileDialogListView},
    {"Tool", "ToolButton5", "ThumbLumo Creator", &OpenTool<thumbnails::TfrmThumbEdit>, {}, kAlways, 0,
     S::SP_FileDialogNewFolder},
    {"Tool", "", "-"},
    {"Tool", "SetColor", "Set Background Color", &TForm1::SetColorClick},  // the colour swatch
    {"Tool", "AutoZoom", "Auto Zoom", &TForm1::AutoZoomClick, {}, kAlways, kCheckable, S::SP_TitleBarMaxButton},
};

}  // namespace

// The span views a static array, so it stays valid for the life of the program.
std::span<const ui::TCommand<TForm1>> MainWindowCommands() { return kCommands; }

}  // namespace lumora::browser
