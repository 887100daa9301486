/*
 * Builds and runs the main browsing window. The constructor lays out a column splitter with the
 * folder tree over the file list on the left and the preview pane on the right, builds the
 * commands, tool bar and status bar, then reads the stored settings. The first show sizes the
 * splitters and lists either the single command-line argument or the stored folder. Every listing
 * goes through ListInto, which fills the list with FileMasks, sorts it by SortColumn and
 * SortAscending, and points the folder watcher at the listed folder. Closing asks the tool windows
 * first, then writes the window state back to the settings.
 */
#include "browser/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "browser/browser_texts.h"
#include "browser/desktop_commands.h"
#include "browser/help_window.h"
#include "browser/list_folder.h"
#include "browser/main_window_commands.h"
#include "browser/picture_preloader.h"
#include "editor/editor_scan.h"
#include "imaging/widgets/gif_image.h"
#include "imaging/widgets/pg_image.h"
#include "platform/colors.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "platform/wait_cursor.h"
#include "platform/window_bounds.h"
#include "printing/preview_printer.h"  // the engine member is destroyed here
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/folder_watcher.h"
#include "ui/led.h"
#include "ui/status_bar.h"
#include "ui/video_player.h"
#include "ui/up_down.h"

namespace lumora::browser {

using platform::ReadSetting;
using platform::WriteSetting;

namespace {

constexpr int kListTag = 1;
constexpr int kToolBarHeight = 34;
// The range of the slide-show seconds, used both for the up-down control's limits and to clamp the
// stored value (a stored 0 becomes 1, a stored 90 becomes 60).
constexpr int kSecondsMinimum = 1;
constexpr int kSecondsMaximum = 60;

// Draws the icon of the SetColor command: four 9-pixel squares in a 2 by 2 grid inside a black
// frame on a transparent 20x20 pixmap; square i sits at x = (i % 2) * 9 + 1, y = (i / 2) * 9 + 1,
// so the fourth square starts at (10, 10).
QIcon ColorSwatchIcon() {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QColor colors[] = {QColor(220, 40, 40), QColor(40, 170, 60), QColor(40, 80, 220), QColor(240, 200, 40)};
  for (int i = 0; i < 4; ++i) p.fillRect(QRect((i % 2) * 9 + 1, (i / 2) * 9 + 1, 9, 9), colors[i]);
  p.setPen(Qt::black);
  p.drawRect(1, 1, 17, 17);
  return QIcon(pixmap);
}

}  // namespace

// The order matters: BuildLayout makes RightMain, and BuildCommands makes Seconds and UpDown1;
// FormCreate uses all three, so it runs last.
TForm1::TForm1(QStringList arguments, QWidget* parent)
    : QMainWindow(parent), TitleVersion(texts::kTitleVersion), arguments_(std::move(arguments)) {
  setObjectName(QStringLiteral("Form1"));
  Desktop = new TDesktopCommands(*this);
  preloader_ = std::make_unique<TPicturePreloader>();
  BuildLayout();
  BuildCommands();
  BuildDisplayControls();
  // The watcher starts without a folder; ListInto gives it the listed folder each time that folder
  // changes.
  watcher_ = new ui::TFolderWatcher(this);
  watcher_->SetActive(true);
  connect(watcher_, &ui::TFolderWatcher::Changed, this, &TForm1::FolderChanged);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  // Installed on the application, so eventFilter sees the events of every object, not only those
  // of this window.
  qApp->installEventFilter(this);
  setAcceptDrops(true);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::BuildLayout() {
  columnSplitter_ = new QSplitter(Qt::Horizontal, this);
  columnSplitter_->setObjectName(QStringLiteral("Splitter1"));
  // Neither pane can be dragged down to nothing.
  columnSplitter_->setChildrenCollapsible(false);

  LeftMain = new QWidget(columnSplitter_);
  LeftMain->setObjectName(QStringLiteral("LeftMain"));
  auto* leftLayout = new QVBoxLayout(LeftMain);
  leftLayout->setContentsMargins(4, 4, 4, 4);
  treeSplitter_ = new QSplitter(Qt::Vertical, LeftMain);
  treeSplitter_->setObjectName(QStringLiteral("Splitter2"));
  treeSplitter_->setChildrenCollapsible(false);
  leftLayout->addWidget(treeSplitter_);

  LeftTop = new QWidget(treeSplitter_);
  LeftTop->setObjectName(QStringLiteral("LeftTop"));
  auto* topLayout = new QVBoxLayout(LeftTop);
  topLayout->setContentsMargins(0, 0, 0, 0);
  STV1 = new ui::TFolderTree(LeftTop);
  STV1->setObjectName(QStringLiteral("STV1"));
  topLayout->addWidget(STV1);

  SLV1 = new ui::TFileListView(treeSplitter_);
  SLV1->setObjectName(QStringLiteral("SLV1"));
  SLV1->SetTag(kListTag);
  // The caption follows the program-wide switch; ViewAllFiles1Click sets it again whenever the
  // switch changes.
  SLV1->SetNameCaption(ViewAllFiles() ? texts::kNameAll : texts::kNameImages);
  // On resize the tree keeps its height and the list takes the extra room; below, the pane
  // likewise takes the extra width.
  treeSplitter_->setStretchFactor(0, 0);
  treeSplitter_->setStretchFactor(1, 1);

  // The preview pane; the picture controls are placed into it by the viewer code.
  RightMain = new QWidget(columnSplitter_);
  RightMain->setObjectName(QStringLiteral("RightMain"));
  // The pane is painted with the Button role, the role that PaneColor reads and SetPaneColor and
  // FormCreate write.
  RightMain->setAutoFillBackground(true);
  RightMain->setBackgroundRole(QPalette::Button);
  columnSplitter_->setStretchFactor(0, 0);
  columnSplitter_->setStretchFactor(1, 1);
  setCentralWidget(columnSplitter_);

  // Panel 0 holds the LED, and panel 1 receives the file count from ListFolder and STV1Change.
  SB1 = new ui::TStatusBar({{25, Qt::AlignHCenter},
                            {80, Qt::AlignHCenter},
                            {60, Qt::AlignHCenter},
                            {250, Qt::AlignLeft},
                            {50, Qt::AlignLeft}},
                           this);
  SB1->setObjectName(QStringLiteral("SB1"));
  ALed1 = new ui::TLed;
  ALed1->setObjectName(QStringLiteral("ALed1"));
  SB1->SetPanelWidget(0, ALed1);
  setStatusBar(SB1);

  connect(STV1, &ui::TFolderTree::Changed, this, &TForm1::STV1Change);
  connect(SLV1, &ui::TFileListView::ColumnClicked, this, &TForm1::SLV1ColumnClick);
  connect(SLV1, &QTreeWidget::itemSelectionChanged, this, &TForm1::SLV1Change);
  connect(SLV1, &QTreeWidget::itemDoubleClicked, this, &TForm1::EditFileinLumora1Click);
}

void TForm1::BuildCommands() {
  auto* bar = new QToolBar(QStringLiteral("Tools"), this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setFixedHeight(kToolBarHeight);
  bar->setIconSize(QSize(20, 20));
  addToolBar(Qt::TopToolBarArea, bar);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));

  ui::TCommandPlaces places;
  places.MenuBar = menuBar();
  places.Menus = {{QStringLiteral("Popup"), PopupMenu1}, {QStringLiteral("TreePopup"), PopupMenu2}};
  places.ToolBar = bar;
  // The menus show the key; the window's key handler acts on it (FormKeyDown), so the
  // focused control still receives the key as well.
  places.KeysAct = false;
  places.CustomIcon = [](const QString& name) { return name == QLatin1String("SetColor") ? ColorSwatchIcon() : QIcon(); };
  // Seconds and UpDown1 are created only here, when the command builder asks for the named widget;
  // FormCreate uses both without a null check.
  places.AddWidget = [this](const QString& name, QToolBar* toolBar) {
    Seconds = new QLineEdit(toolBar);
    Seconds->setObjectName(name);
    // Read-only: the number changes only through UpDown1.
    Seconds->setReadOnly(true);
    Seconds->setAlignment(Qt::AlignRight);
    Seconds->setFixedWidth(28);
    toolBar->addWidget(Seconds);
    UpDown1 = new ui::TUpDown(kSecondsMinimum, kSecondsMaximum, toolBar);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    toolBar->addWidget(UpDown1);
    connect(UpDown1, &ui::TUpDown::Clicked, this, &TForm1::UpDown1Click);
  };
  ui::BuildCommands(*this, MainWindowCommands(), std::move(places));

  // Actions are looked up by object name after the build and may be null if the command table has
  // no such entry, hence the checks. Copy is visible only while ShownType is an image type.
  ViewAllFiles1 = Command(QStringLiteral("ViewAllFiles1"));
  if (ViewAllFiles1) ViewAllFiles1->setChecked(ViewAllFiles());
  if (QAction* copy = Command(QStringLiteral("Copy1"))) copy->setVisible(IsImageTypeText(ShownType));

  SLV1->setContextMenuPolicy(Qt::CustomContextMenu);
  // PopupMenu1Popup runs before each popup, so enabled states match the selection of that moment.
  // The requested point is in viewport coordinates, hence the mapping from the viewport.
  connect(SLV1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(SLV1->viewport()->mapToGlobal(at));
  });
  STV1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(STV1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu2->popup(STV1->viewport()->mapToGlobal(at)); });
}

// Only actions parented directly by the window are found; anything else gives nullptr.
QAction* TForm1::Command(const QString& objectName) const {
  return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

// The button is searched within ToolBar1, at any depth; nullptr if the bar or the button is
// missing.
QToolButton* TForm1::ToolButton(const QString& objectName) const {
  const auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"), Qt::FindDirectChildrenOnly);
  return bar ? bar->findChild<QToolButton*>(objectName) : nullptr;
}

void TForm1::FormCreate() {
  setWindowTitle(TitleVersion + texts::kTitleSuffix);
  SortColumn = 0;
  SortAscending = true;
  Desktop->LoadBookmarks();

  DeletionMode = platform::ReadIntSetting(QStringLiteral("Deletions"), 0);
  // A first run opens at a size fit for the screen; later runs restore what was stored.
  const QList<QRect> screens = platform::ScreenInfo().AvailableAreas();
  const QRect first = platform::FirstStartBounds(screens);
  // The stored rectangle, with the first-start size as the default, is clamped against the
  // available screen areas before it is applied.
  const QRect wanted(platform::ReadIntSetting(QStringLiteral("Left"), first.left()),
                     platform::ReadIntSetting(QStringLiteral("Top"), first.top()),
                     platform::ReadIntSetting(QStringLiteral("Width"), first.width(), 1),
                     platform::ReadIntSetting(QStringLiteral("Height"), first.height(), 1));
  const QRect bounds = platform::ClampWindowBounds(wanted, screens);
  move(bounds.topLeft());
  resize(bounds.size());
  // The column and the tree panel keep room for the pane and the list beside them.
  leftWidth_ = std::clamp(platform::ReadIntSetting(QStringLiteral("LeftWidth"), 180, 0), 20,
                          std::max(20, bounds.width() - 40));
  leftHeight_ = std::clamp(platform::ReadIntSetting(QStringLiteral("LeftHeight"), 120, 0), 20,
                           std::max(20, bounds.height() - 120));
  const int seconds = std::clamp(platform::ReadIntSetting(QStringLiteral("Seconds"), 4), kSecondsMinimum, kSecondsMaximum);
  UpDown1->SetPosition(seconds);
  Seconds->setText(QString::number(seconds));
  // Confirmation stays on only when the stored text is exactly "1".
  ConfirmDeletions = ReadSetting(QStringLiteral("Confirm Deletions"), QStringLiteral("1")) == QLatin1String("1");
  bool ok = false;
  // Text that does not parse as an integer, or a value that ColorFromSetting rejects, leaves the
  // pane's default colour.
  const qint64 background = ReadSetting(QStringLiteral("BG Color"), QStringLiteral("-1")).trimmed().toLongLong(&ok);
  if (ok) {
    if (const auto color = platform::ColorFromSetting(background, RightMain->palette())) {
      QPalette palette = RightMain->palette();
      palette.setColor(QPalette::Button, *color);
      RightMain->setPalette(palette);
    }
  }
  ApplyPaneColor();
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Runs once. Splitter sizes are only meaningful after the window has real sizes, so the layout
  // is activated first. Example: a 1000-wide splitter with leftWidth_ 180 gives {180, 820}; the
  // max keeps the second part at 1 or more.
  if (shown_) return;
  shown_ = true;
  if (layout()) layout()->activate();
  columnSplitter_->setSizes({leftWidth_, std::max(1, columnSplitter_->width() - leftWidth_)});
  treeSplitter_->setSizes({leftHeight_, std::max(1, treeSplitter_->height() - leftHeight_)});
  FormShow();
}

void TForm1::FormShow() {
  // Whether a scanner library is there, asked once: quick, it lists no device.
  editor::ScannerPresent();
  // Built before any listing, since ListInto lists with FileMasks.
  BuildFileMasks();
  // Exactly one argument opens it; none or several fall back to the stored folder.
  if (arguments_.size() == 1) {
    OpenArgument(arguments_.front());
    return;
  }
  const QString folder = platform::ResolveStoredFolder(ReadSetting(QStringLiteral("Directory"), QStringLiteral("c:\\")));
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  {
    // Selecting a folder in the tree emits Changed, which would list it through STV1Change. The
    // signal is blocked so the folder is listed once, here.
    const QSignalBlocker blocker(STV1);
    STV1->SelectPath(folder);
  }
  ListInto(QFileInfo(folder).absoluteFilePath());
}

void TForm1::OpenArgument(const QString& argument) {
  QString path = argument;
  // A "file:" URL is turned into a local path before it is tested.
  if (path.startsWith(QLatin1String("file:"))) path = QUrl(path).toLocalFile();
  const QFileInfo info(path);
  // The list takes the focus: a tree given the focus without a current folder (the
  // argument is in a dot-folder) would make its first node current and list that.
  SLV1->setFocus();
  if (info.isDir()) {
    // A folder is opened: selected in the tree and listed, nothing shown yet.
    const QString folder = QDir::cleanPath(info.absoluteFilePath());
    {
      const QSignalBlocker blocker(STV1);
      STV1->SelectPath(folder);
    }
    ListInto(folder);
    return;
  }
  ShowFileInBrowser(path);
  // A missing path still goes through ShowFileInBrowser, which lists its folder if that folder
  // exists. The message comes only when nothing ended up shown.
  if (!info.exists() && CurrentFile.isEmpty()) {
    // Told once the window is up, so the message stands over it.
    QMetaObject::invokeMethod(
        this, [this, path] { platform::ShowMessage(texts::kNoSuchFileOrFolder + path, this); }, Qt::QueuedConnection);
  }
}

// A snapshot taken at call time; selected names become full paths through PathOf.
ui::TToolInputs TForm1::ToolInputs() {
  ui::TToolInputs inputs;
  inputs.Folder = SLV1->ListedFolder();
  for (const QString& name : SLV1->SelectedNames()) inputs.SelectedFiles << SLV1->PathOf(name);
  inputs.ListedFiles = ListedFiles();
  inputs.CurrentFile = CurrentFile;
  inputs.Settings = &platform::SettingsStore();
  inputs.Messages = &platform::MessageBoxes();
  inputs.Browser = this;
  inputs.Owner = this;
  return inputs;
}

QString TForm1::ShownFolder() const { return SLV1->ListedFolder(); }

// Names in the list's current row order, so after a sort they follow that sort.
QStringList TForm1::ListedFiles() const {
  QStringList names;
  for (int row = 0; row < SLV1->Count(); ++row) names << SLV1->NameAt(row);
  return names;
}

void TForm1::RelistFolder() {
  // Before anything has been listed, the tree's current folder is used.
  ListInto(SLV1->ListedFolder().isEmpty() ? STV1->CurrentPath() : SLV1->ListedFolder());
}

void TForm1::ShowFileInBrowser(const QString& path) {
  // Nothing happens for an empty path or when the file's folder is not an existing folder.
  if (path.isEmpty()) return;
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  if (!QFileInfo(folder).isDir()) return;
  {
    const QSignalBlocker blocker(STV1);
    STV1->SelectPath(folder);
  }
  // The argument's own folder is listed even when the tree offers no node for it (a
  // dot-folder), so the file shown is always the one that was named.
  ListInto(folder);
  const int row = SLV1->FindName(info.fileName());
  // A name the masks filter out, or a dot-file, leaves the folder listed but nothing selected or
  // shown.
  if (row < 0) return;
  {
    // The selection signal is blocked so that SLV1Change does not also show the file; ShowFile is
    // called once, below.
    const QSignalBlocker blocker(SLV1);
    SLV1->SelectOnly(row);
  }
  SLV1->viewport()->update();
  LastShownName = SLV1->NameAt(row);
  ShowFile(SLV1->PathOf(LastShownName));
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Unsaved work in a tool window (the editor): the user may keep the program open.
  if (!closed_ && !Tools.MayQuit()) {
    event->ignore();
    return;
  }
  if (!closed_) {
    closed_ = true;
    FormClose();
  }
  event->accept();
}

void TForm1::FormClose() {
  // Cleared with signals blocked, so the clearing starts no show while closing.
  if (SLV1->SelectedCount() > 0) {
    const QSignalBlocker blocker(SLV1);
    SLV1->clearSelection();
  }
  Timer1->stop();
  AVIPlay1->SetActive(false);
  GIFImage1->SetAnimate(false);
  PGImage1->hide();
  Desktop->BookmarkList.clear();
  WriteSetting(QStringLiteral("LeftWidth"), QString::number(LeftWidth()));
  WriteSetting(QStringLiteral("LeftHeight"), QString::number(LeftHeight()));
  WriteSetting(QStringLiteral("Seconds"), Seconds->text());
  // The tree's folder is preferred, then the listed one. When both are empty nothing is written,
  // so the stored folder is kept.
  QString folder = STV1->CurrentPath();
  if (folder.isEmpty()) folder = SLV1->ListedFolder();
  if (!folder.isEmpty()) WriteSetting(QStringLiteral("Directory"), folder);
  WriteSetting(QStringLiteral("Left"), QString::number(x()));
  WriteSetting(QStringLiteral("Top"), QString::number(y()));
  WriteSetting(QStringLiteral("Width"), QString::number(width()));
  WriteSetting(QStringLiteral("Height"), QString::number(height()));
  // Written only after a user pick, so an untouched stored colour is left as it is.
  if (ColorChanged) WriteSetting(QStringLiteral("BG Color"), QString::number(platform::ColorToSetting(PaneColor())));
}

// Before the first show the splitters have no sizes of their own, so the stored, clamped value is
// reported; value(0, ...) also covers an empty size list.
int TForm1::LeftWidth() const { return shown_ ? columnSplitter_->sizes().value(0, leftWidth_) : leftWidth_; }
int TForm1::LeftHeight() const { return shown_ ? treeSplitter_->sizes().value(0, leftHeight_) : leftHeight_; }

QColor TForm1::PaneColor() const { return RightMain->palette().color(QPalette::Button); }

void TForm1::SetPaneColor(const QColor& color) {
  QPalette palette = RightMain->palette();
  palette.setColor(QPalette::Button, color);
  RightMain->setPalette(palette);
  ApplyPaneColor();
  // Marks the colour as picked, so FormClose stores it.
  ColorChanged = true;
}

void TForm1::BuildFileMasks() {
  // With nothing stored, every type is on.
  FileMasks = browser::BuildFileMasks(ReadSetting(QStringLiteral("FileTypes"), QString::fromLatin1(kDefaultFileTypes)));
}

// False when sorting fails; SLV1ColumnClick reports that to the user.
bool TForm1::SortList() { return SLV1->SortBy(SortColumn, SortAscending); }

void TForm1::ListInto(const QString& folder) {
  // A file of the same name in another folder is another file: it must show when chosen.
  if (folder != SLV1->ListedFolder()) {
    LastShownName.clear();
    // The preloaded pictures belong to the previous folder.
    preloader_->Clear();
  }
  ListFolder(SLV1, folder, SB1, FileMasks);
  SortList();
  // The list's own folder is compared, not the argument, so the watcher follows whatever the list
  // actually holds.
  if (watcher_ && watcher_->Folder() != SLV1->ListedFolder()) watcher_->SetFolder(SLV1->ListedFolder());
}

void TForm1::FolderChanged() {
  const QString folder = SLV1->ListedFolder();
  // A signal for a folder that is no longer listed is ignored.
  if (folder.isEmpty() || folder != watcher_->Folder()) return;
  const QStringList selected = SLV1->SelectedNames();
  const QString focused = SLV1->FocusedName();
  const int scrolled = SLV1->verticalScrollBar()->value();
  {
    // The relist runs with the list's signals blocked; selection and focus are then restored by
    // name, and names that vanished drop out. NoUpdate makes the focused row current without
    // changing the selection.
    const QSignalBlocker blocker(SLV1);
    ListInto(folder);
    for (const QString& name : selected)
      if (const int row = SLV1->FindName(name); row >= 0) SLV1->topLevelItem(row)->setSelected(true);
    if (const int row = SLV1->FindName(focused); row >= 0)
      SLV1->setCurrentItem(SLV1->topLevelItem(row), 0, QItemSelectionModel::NoUpdate);
  }
  SLV1->verticalScrollBar()->setValue(scrolled);
  SLV1->viewport()->update();
  // A selected file that went away changes what the commands act on.
  if (SLV1->SelectedNames() != selected) SLV1Change();
}

void TForm1::STV1Change() {
  const QString path = STV1->CurrentPath();
  if (!path.isEmpty() && QFileInfo(path).isDir()) {
    ListInto(path);
  } else {
    // A node without a folder: an old listing would make commands act on the wrong files.
    SLV1->Clear();
    SB1->SetPanelText(1, QStringLiteral("0") + texts::kFilesSuffix);
  }
}

void TForm1::SLV1ColumnClick(int column) {
  // Clicking the same column flips the direction, and a new column starts ascending. Example:
  // column 0 ascending, click 0 gives descending; then click 2 gives column 2 ascending.
  if (column == SortColumn) {
    SortAscending = !SortAscending;
  } else {
    SortColumn = column;
    SortAscending = true;
  }
  if (!SortList()) platform::ShowMessage(texts::kErrorSorting, this);
}

void TForm1::Update1Click() {
  // The sort column goes back to the first one, but the direction is kept.
  SortColumn = 0;
  RelistFolder();
}

void TForm1::ViewAllFiles1Click() {
  // The switch is program-wide; the relist through Update1Click applies it to this list at once.
  SetViewAllFiles(ViewAllFiles1->isChecked());
  SLV1->SetNameCaption(ViewAllFiles() ? texts::kNameAll : texts::kNameImages);
  Update1Click();
}

void TForm1::Refresh1Click() {
  const platform::WaitCursor hourglass;
  // Only the tree is reloaded; the file list is not relisted here.
  STV1->Reload();
}

void TForm1::PopupMenu1Popup() {
  const int selected = SLV1->SelectedCount();
  ui::EnableForSelection(PopupMenu1, selected);
  if (QMenu* wallpaper = PopupMenu1->findChild<QMenu*>(QStringLiteral("SetAsWallpaper1")))
    wallpaper->menuAction()->setEnabled(SelectionAllows(TSelectionRule::ExactlyOne, selected));
}

void TForm1::ShowHelpTopic(int topic) {
  // The help window is made on first use, owned by this window, and reused after that.
  if (!help_) help_ = new THelpWindow(this);
  help_->ShowTopic(topic);
}

}  // namespace lumora::browser
