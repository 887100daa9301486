/*
 * A tool window that browses one folder with a tree and a file list, previews the selected
 * picture, and moves or copies selected files into the folder the main browser shows. One command
 * table becomes tool-bar buttons and two popup menus; most handlers run the shared file_actions
 * flows, then relist and re-sort the list. Present picks the start folder, and OpenFolder switches
 * folders, stopping the watcher each time. With Auto Update on, a watcher event relists the folder
 * and selects the first name not in knownNames_, so that list is refreshed after the window's own
 * changes.
 */
#include "browser/file_manager.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "browser/file_manager_rules.h"
#include "browser/file_manager_texts.h"
#include "browser/file_texts.h"
#include "browser/list_folder.h"
#include "browser/transfer_job.h"
#include "fileops/file_ops.h"
#include "fileops/transfer_flow.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/wait_cursor.h"
#include "tools/file_prop_window.h"
#include "tools/large_view_window.h"
#include "ui/command_table.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/folder_watcher.h"
#include "ui/led.h"
#include "ui/status_bar.h"

namespace lumora::browser {
namespace {

constexpr int kListTag = 2;
// Side of the preview image. Placed at 1,1 inside the 150-pixel sunken frame, it leaves a margin
// within the frame border.
constexpr int kPreviewBox = 145;

using ui::kAlways;
using ui::kAtLeastOne;
using ui::kExactlyOne;
using TRow = ui::TCommand<TfSelectFiles>;
using S = QStyle;

// Tool bar and popup items.
const TRow kCommands[] = {
    {"Tool", "tbRefresh", "Refresh", &TfSelectFiles::Refresh1Click, {}, kAlways, 0, S::SP_BrowserReload},
    {"Tool", "tbDelete", "Delete", &TfSelectFiles::Delete1Click, {}, kAlways, 0, S::SP_TrashIcon},
    {"Tool", "tbRename", "Rename", &TfSelectFiles::Rename1Click, {}, kAlways, 0, S::SP_FileDialogDetailedView},
    {"Tool", "tbMove", "Move to...", &TfSelectFiles::Move1Click, {}, kAlways, 0, S::SP_ArrowRight},
    {"Tool", "tbCopy", "Copy to...", &TfSelectFiles::Copy1Click, {}, kAlways, 0, S::SP_DialogSaveButton},
    {"Tool", "tbPreview", "Preview", &TfSelectFiles::Preview1Click, {}, kAlways, 0, S::SP_FileDialogContentsView},
    {"Tool", "tbAttributes", "File Attributes...", &TfSelectFiles::FileAttributes1Click, {}, kAlways, 0,
     S::SP_FileDialogInfoView},
    {"Tool", "tbImageInfo", "Image Info", &TfSelectFiles::ImageProperties1Click, {}, kAlways, 0, S::SP_MessageBoxInformation},
    {"Tool", "tbView", "View", &TfSelectFiles::FullView1Click, {}, kAlways, 0, S::SP_TitleBarMaxButton},
    {"Tool", "tbSelectAll", "Select All", &TfSelectFiles::SelectAll1Click, {}, kAlways, 0, S::SP_DialogYesButton},
    {"Tool", "tbSelectNone", "Select None", &TfSelectFiles::SelectNone1Click, {}, kAlways, 0, S::SP_DialogNoButton},
    {"Popup", "Refresh1", "Refresh", &TfSelectFiles::Refresh1Click},
    {"Popup", "Delete1", "Delete Files", &TfSelectFiles::Delete1Click},
    {"Popup", "Rename1", "Rename File", &TfSelectFiles::Rename1Click, {}, kExactlyOne},
    {"Popup", "Move1", "Move Files", &TfSelectFiles::Move1Click, {}, kAtLeastOne},
    {"Popup", "Copy1", "Copy Files", &TfSelectFiles::Copy1Click, {}, kAtLeastOne},
    {"Popup", "Preview1", "Force Preview", &TfSelectFiles::Preview1Click, {}, kExactlyOne},
    {"Popup", "FileAttributes1", "File Attributes...", &TfSelectFiles::FileAttributes1Click, {}, kExactlyOne},
    {"Popup", "ImageProperties1", "Image Properties...", &TfSelectFiles::ImageProperties1Click, {}, kExactlyOne},
    {"Popup", "FullView1", "Large View...", &TfSelectFiles::FullView1Click, {}, kExactlyOne},
    {"Popup", "SelectAll1", "Select All", &TfSelectFiles::SelectAll1Click},
    {"Popup", "SelectNone1", "Select None", &TfSelectFiles::SelectNone1Click},
    {"TreePopup", "AddFolder1", "Add Folder...", &TfSelectFiles::AddFolder1Click},
    {"TreePopup", "DeleteFolder1", "Delete Folder...", &TfSelectFiles::DeleteFolder1Click},
    {"TreePopup", "Refresh2", "Refresh", &TfSelectFiles::Refresh2Click},
    {"TreePopup", "SaveDefaultPath1", "Save Default Path", &TfSelectFiles::SaveDefaultPath1Click},
};

}  // namespace

// Qt::Tool makes this a tool window over inputs.Owner. The layout is built first because
// BuildCommands finds the tool bar by its object name.
TfSelectFiles::TfSelectFiles(const ui::TToolInputs& inputs) : QWidget(inputs.Owner, Qt::Tool), inputs_(inputs) {
  setObjectName(QStringLiteral("fSelectFiles"));
  setWindowTitle(texts::kFileManagerCaption);
  resize(454, 386);
  BuildLayout();
  BuildCommands();
}

TfSelectFiles::~TfSelectFiles() = default;

void TfSelectFiles::BuildLayout() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setIconSize(QSize(18, 18));

  auto* left = new QSplitter(Qt::Vertical, this);
  STV4 = new ui::TFolderTree(left);
  STV4->setObjectName(QStringLiteral("STV4"));
  SLV4 = new ui::TFileListView(left);
  SLV4->setObjectName(QStringLiteral("SLV4"));
  SLV4->SetTag(kListTag);
  SLV4->SetNameCaption(texts::kName);
  // The tree starts at 120 pixels and the list at 240, and only the list grows when the splitter
  // grows.
  left->setSizes({120, 240});
  left->setStretchFactor(1, 1);

  auto* right = new QVBoxLayout;
  auto check = [&](const char* name, const QString& caption, const QString& hint, bool on) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(hint);
    box->setChecked(on);
    right->addWidget(box);
    return box;
  };
  // Auto Preview and Auto Rename start checked and Auto Update unchecked; Auto Update is also
  // turned off on every folder change and on close.
  AutoPreview = check("AutoPreview", texts::kAutoPreview, texts::kAutoPreviewHint, true);
  cbAutoRename = check("cbAutoRename", texts::kAutoRename, texts::kAutoRenameHint, true);
  AutoUpdate = check("AutoUpdate", texts::kAutoUpdate, texts::kAutoUpdateHint, false);
  auto* help = new QPushButton(texts::kHelp, this);
  help->setObjectName(QStringLiteral("btnHelp"));
  help->setEnabled(false);  // the help topics of this window are not written yet
  right->addWidget(help);
  auto* preview = new QFrame(this);
  preview->setObjectName(QStringLiteral("PreviewPanel"));
  preview->setFrameShape(QFrame::Panel);
  preview->setFrameShadow(QFrame::Sunken);
  preview->setFixedSize(150, 150);
  PGImage1 = new TPGImage(preview);
  PGImage1->setObjectName(QStringLiteral("PGImage1"));
  PGImage1->SetCenter(true);
  PGImage1->SetStretch(sAlwaysKAR);
  PGImage1->SetUseThread(false);
  PGImage1->SetShowHourGlass(false);
  PGImage1->SetReadWarningAction(pgwaIgnore);
  PGImage1->SetBorderWidth(0);
  PGImage1->SetBounds(1, 1, kPreviewBox, kPreviewBox);
  PGImage1->hide();
  right->addWidget(preview);
  pnlName = new QLabel(this);
  pnlName->setObjectName(QStringLiteral("pnlName"));
  pnlName->setTextFormat(Qt::PlainText);
  pnlName->setFixedWidth(150);
  right->addWidget(pnlName);
  right->addStretch(1);

  auto* body = new QHBoxLayout;
  body->addWidget(left, 1);
  body->addLayout(right);
  // Four panels with widths 25, 80, 60 and 50: panel 0 holds the LED, 2 the file size, and 3 the
  // picture size or the progress text.
  StatusBar1 = new ui::TStatusBar({{25, Qt::AlignHCenter}, {80, Qt::AlignHCenter}, {60, Qt::AlignHCenter}, {50, Qt::AlignLeft}},
                                  this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  ALed1 = new ui::TLed;
  ALed1->setObjectName(QStringLiteral("ALed1"));
  StatusBar1->SetPanelWidget(0, ALed1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->setSpacing(2);
  layout->addWidget(bar);
  layout->addLayout(body, 1);
  layout->addWidget(StatusBar1);

  ChangeNotify1 = new ui::TFolderWatcher(this);
  // A change in the watched folder relists it and selects the new file, but only while the watcher
  // is active.
  connect(ChangeNotify1, &ui::TFolderWatcher::Arrived, this, &TfSelectFiles::ChangeNotify1Change);
  connect(STV4, &ui::TFolderTree::Changed, this, &TfSelectFiles::STV4Change);
  connect(SLV4, &QTreeWidget::itemSelectionChanged, this, &TfSelectFiles::SLV4Change);
  // Clicking the sorted column flips the direction, and another column starts ascending. For
  // example, from name ascending a click on name gives descending, and a click on size gives size
  // ascending.
  connect(SLV4, &ui::TFileListView::ColumnClicked, this, [this](int column) {
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    SLV4->SortBy(sortColumn_, sortAscending_);
  });
  connect(AutoUpdate, &QCheckBox::clicked, this, &TfSelectFiles::AutoUpdateClick);
  // A double-click opens the large view, which acts only when exactly one item is selected.
  connect(SLV4, &QTreeWidget::itemDoubleClicked, this, &TfSelectFiles::FullView1Click);
}

void TfSelectFiles::BuildCommands() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  ui::TCommandPlaces places;
  places.Menus = {{QStringLiteral("Popup"), PopupMenu1}, {QStringLiteral("TreePopup"), PopupMenu2}};
  // Found by object name, so BuildLayout must have run. The Tool rows of the table go to the tool
  // bar, and the Popup and TreePopup rows go into the two menus.
  places.ToolBar = findChild<QToolBar*>(QStringLiteral("ToolBar1"));
  ui::BuildCommands(*this, kCommands, std::move(places));
  SLV4->setContextMenuPolicy(Qt::CustomContextMenu);
  // Before the list menu opens, its items are enabled by the selection count, so rows marked for
  // exactly one or at least one file grey out otherwise; the tree menu is not filtered.
  connect(SLV4, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(SLV4->viewport()->mapToGlobal(at));
  });
  STV4->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(STV4, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu2->popup(STV4->viewport()->mapToGlobal(at)); });
}

QAction* TfSelectFiles::Command(const QString& objectName) const {
  // Looks up a command's action by object name among the window's direct children only.
  return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

void TfSelectFiles::PopupMenu1Popup() { ui::EnableForSelection(PopupMenu1, SLV4->SelectedCount()); }

void TfSelectFiles::Present(const ui::TToolInputs& inputs) {
  inputs_ = inputs;
  QString stored;
  // Without settings the stored folder stays empty. Otherwise the stored source folder, or "c:\\"
  // when none is stored, is resolved and then checked as a directory.
  if (inputs_.Settings) stored = platform::ResolveStoredFolder(inputs_.Settings->Read(texts::kSourceDirSetting).value_or(QStringLiteral("c:\\")));
  // StartFolder gets the stored folder, whether it is a directory, and the platform's default
  // folder, and chooses among them.
  OpenFolder(StartFolder(stored, QFileInfo(stored).isDir(), platform::DefaultFolder()));
  show();
  raise();
}

QString TfSelectFiles::Folder() const { return SLV4->ListedFolder(); }

QString TfSelectFiles::FileMasks() const {
  // File types come from the FileTypes setting, or kDefaultFileTypes without settings or a value,
  // and are turned into the list's masks.
  const QString types = inputs_.Settings ? inputs_.Settings->Read(QStringLiteral("FileTypes")).value_or(kDefaultFileTypes)
                                         : QString::fromLatin1(kDefaultFileTypes);
  return BuildFileMasks(types);
}

void TfSelectFiles::OpenFolder(const QString& folder) {
  {
    // Blocking the tree's signals keeps SelectPath from emitting Changed, which would call
    // STV4Change and open the same folder again.
    const QSignalBlocker blocker(STV4);
    STV4->SelectPath(folder);
  }
  // Switching folders turns Auto Update off and retargets the stopped watcher. The user must turn
  // it on again, and that click refreshes knownNames_ for the new folder.
  AutoUpdate->setChecked(false);
  ChangeNotify1->SetActive(false);
  ChangeNotify1->SetFolder(folder);
  // The window title shows the folder path in place of the caption.
  setWindowTitle(folder);
  ListFolder(SLV4, folder, StatusBar1, FileMasks());
  SLV4->SortBy(sortColumn_, sortAscending_);
  // Cleared so that a file with the same name in the new folder is previewed again.
  previewedName_.clear();
}

void TfSelectFiles::ListAndSort() {
  ListFolder(SLV4, Folder(), StatusBar1, FileMasks());
  SLV4->SortBy(sortColumn_, sortAscending_);
}

void TfSelectFiles::STV4Change() {
  const QString path = STV4->CurrentPath();
  // A tree item that is not an existing directory leaves the list as it is.
  if (!path.isEmpty() && QFileInfo(path).isDir()) OpenFolder(path);
}

void TfSelectFiles::SLV4Change() {
  // Auto preview runs only for a single selection and only when the name differs from the last one
  // previewed, so repeated selection signals load the picture once.
  if (!AutoPreview->isChecked() || SLV4->SelectedCount() != 1) return;
  const QString name = SLV4->SelectedNames().front();
  if (name == previewedName_) return;
  previewedName_ = name;
  if (QFileInfo::exists(SLV4->PathOf(name))) Preview1Click();
}

void TfSelectFiles::Preview1Click() {
  // Panel 2 gets the file size, with a negative size counted as 0. Panel 3 gets the picture's
  // width and height once it loads, and the LED is lit during the load.
  if (SLV4->SelectedCount() != 1) return;
  const QString path = SLV4->PathOf(SLV4->SelectedNames().front());
  StatusBar1->SetPanelText(2, PreviewSizeText(std::max<qint64>(0, platform::FileSizeOf(path))));
  ALed1->SetOn(true);
  pnlName->setText(texts::kLoading);
  pnlName->repaint();
  PGImage1->hide();
  // The image is hidden first, so a file that fails to load leaves no earlier picture shown, and
  // previewed_ keeps the last path that loaded.
  try {
    PGImage1->LoadFromFile(QFile::encodeName(path).toStdString());
    StatusBar1->SetPanelText(3, PictureSizeText(PGImage1->ImageWidth(), PGImage1->ImageHeight()));
    PGImage1->show();
    previewed_ = path;
  } catch (...) {
    // A file the image library cannot read is not previewed; the list goes on as it was.
  }
  ALed1->SetOn(false);
  pnlName->setText(QFileInfo(path).fileName());
}

// Progress goes to panel 3; without message boxes in the inputs, the platform's shared ones are
// used.
TListScope TfSelectFiles::Scope() { return {SLV4, StatusBar1, 3, this, inputs_.Messages ? inputs_.Messages : &platform::MessageBoxes()}; }

void TfSelectFiles::Transfer(int tag) {
  // The destination is the folder shown in the main browser. Nothing happens without a selection
  // or while a transfer of this window runs.
  const QString destFolder = inputs_.Browser ? inputs_.Browser->ShownFolder() : QString();
  if (SLV4->SelectedCount() == 0 || TTransferJob::Running(this)) return;
  if (destFolder.isEmpty()) {
    Scope().Messages->Show(this, platform::TMessageKind::Information, texts::kNoDestinationFolder);
    return;
  }
  // The browser's file to show afterwards when nothing arrives: the name of its single selected
  // file, else none.
  const QString mainSelect = inputs_.SelectedFiles.size() == 1 ? QFileInfo(inputs_.SelectedFiles.front()).fileName() : QString();
  // The neighbour in this list, chosen before the files go, to be selected after a move.
  const int neighbour = NeighbourOfSelection(*SLV4);
  const QString thisSelect = neighbour >= 0 ? SLV4->NameAt(neighbour) : QString();
  QStringList sources;
  for (const QString& name : SLV4->SelectedNames()) sources << SLV4->PathOf(name);
  fileops::TTransferRules rules;
  rules.kind = tag == kMove ? fileops::TTransfer::Move : fileops::TTransfer::Copy;
  rules.autoRename = cbAutoRename->isChecked();
  rules.missingIsEmpty = false;
  auto* job = new TTransferJob(Scope(), sources, destFolder, rules);
  // Each finished file is deselected here at once, so the selection shows what is still to go.
  connect(job, &TTransferJob::FileDone, this, [this](const QString& source) {
    const int row = SLV4->FindName(QFileInfo(source).fileName());
    if (row >= 0) SLV4->Deselect(row);
  });
  connect(job, &TTransferJob::Finished, this,
          [=, this](const std::vector<fileops::TTransferReport>& reports) {
            const fileops::TTransferSelection selection = fileops::SelectionAfter(reports);
            const QString arrived = QFile::decodeName(QByteArray::fromStdString(selection.arrived));
            const QString clashed = QFile::decodeName(QByteArray::fromStdString(selection.clashed));
            AfterTransfer(tag, destFolder, arrived.isEmpty() ? mainSelect : arrived, clashed.isEmpty() ? thisSelect : clashed);
          });
}

void TfSelectFiles::AfterTransfer(int tag, const QString& destFolder, const QString& mainSelect,
                                  const QString& thisSelect) {
  // This list is relisted after copies too, and the browser's folder is relisted before the
  // arrived file is shown in it.
  ListAndSort();
  if (inputs_.Browser) {
    inputs_.Browser->RelistFolder();
    const QString shown = platform::AddSlash(destFolder) + mainSelect;
    if (!mainSelect.isEmpty() && QFileInfo::exists(shown)) inputs_.Browser->ShowFileInBrowser(shown);
  }
  // Only a move removes files from this list, so only then are the known names refreshed and, with
  // Auto Preview, the neighbour or the clashed file selected.
  if (tag == kMove) {
    RefreshKnownNames();
    if (AutoPreview->isChecked() && !thisSelect.isEmpty()) SelectName(thisSelect);
  }
  emit TransferEnded();
}

void TfSelectFiles::SelectName(const QString& name) {
  // An unknown name selects nothing and keeps the current selection.
  const int row = SLV4->FindName(name);
  if (row >= 0) SLV4->SelectOnly(row);
}

void TfSelectFiles::Refresh2Click() {
  const platform::WaitCursor hourglass;
  STV4->Reload();
}

void TfSelectFiles::Refresh1Click() {
  // A single selected name is kept across the relist; several selected names are not restored.
  const QString keep = SLV4->SelectedCount() == 1 ? SLV4->SelectedNames().front() : QString();
  ListAndSort();
  if (!keep.isEmpty()) SelectName(keep);
}

void TfSelectFiles::Delete1Click() {
  // Confirm unless Confirm Deletions is other than "1" (default "1"). Deletions "1" means delete
  // for good, and any other value means the Trash.
  const bool confirm = platform::ReadSetting(QStringLiteral("Confirm Deletions"), QStringLiteral("1")) == QLatin1String("1");
  const int mode = platform::ReadSetting(QStringLiteral("Deletions"), QStringLiteral("0")) == QLatin1String("1") ? 1 : 0;
  const auto next = DeleteSelectedFiles(Scope(), confirm, mode);
  // No selection or a No answer means nothing was deleted, so nothing is relisted.
  if (!next) return;
  ListAndSort();
  if (!next->isEmpty()) SelectFileByName(*SLV4, *next);
  StatusBar1->SetPanelText(3, QString());
  // The main browser relists only when it shows this same folder.
  if (inputs_.Browser && inputs_.Browser->ShownFolder() == Folder()) inputs_.Browser->RelistFolder();
  // Keeps knownNames_ equal to the folder after the change, so the watcher's next relist compares
  // against it.
  if (AutoUpdate->isChecked()) RefreshKnownNames();
}

void TfSelectFiles::Rename1Click() {
  platform::TMessageBoxes& messages = *Scope().Messages;
  // The count is checked here so the user gets a message; RenameSelectedFile alone would only
  // return empty.
  if (SLV4->SelectedCount() > 1) {
    messages.Show(this, platform::TMessageKind::Information, texts::kSelectSingleFile);
    return;
  }
  if (SLV4->SelectedCount() == 0) {
    messages.Show(this, platform::TMessageKind::Information, texts::kClickOnAFile);
    return;
  }
  const QString renamed = RenameSelectedFile(Scope());
  if (renamed.isEmpty()) return;
  ListAndSort();
  SelectName(renamed);
  // The new name is added to knownNames_, so the watcher does not select it as a new arrival.
  if (AutoUpdate->isChecked()) RefreshKnownNames();
}

ui::TToolInputs TfSelectFiles::SelectedFileInputs() const {
  ui::TToolInputs inputs = inputs_;
  inputs.Folder = Folder();
  // Built for exactly one selected file: the first selected name becomes the only selected file
  // and the current file, so callers check the count first.
  inputs.SelectedFiles = QStringList{SLV4->PathOf(SLV4->SelectedNames().front())};
  inputs.CurrentFile = inputs.SelectedFiles.front();
  // The const_cast only lets the window name itself as the owner of the tools it opens.
  inputs.Owner = const_cast<TfSelectFiles*>(this);
  if (!inputs.Messages) inputs.Messages = &platform::MessageBoxes();
  return inputs;
}

void TfSelectFiles::ImageProperties1Click() {
  if (SLV4->SelectedCount() != 1) return;
  tools::TfrmFileProp properties(SelectedFileInputs());
  properties.Present(SelectedFileInputs());
}

void TfSelectFiles::FullView1Click() {
  if (SLV4->SelectedCount() != 1) return;
  tools::TfrmThumbLumo view(SelectedFileInputs());
  view.Present(SelectedFileInputs());
}

void TfSelectFiles::FileAttributes1Click() {
  if (SLV4->SelectedCount() == 1) EditFileAttributes(this, *Scope().Messages, SLV4->PathOf(SLV4->SelectedNames().front()));
}

void TfSelectFiles::AddFolder1Click() {
  // The folder is created under the tree's current folder; then the tree reloads and selects it.
  const QString created = AddFolderUnder(this, *Scope().Messages, STV4->CurrentPath());
  if (created.isEmpty()) return;
  STV4->Reload();
  STV4->SelectPath(created);
}

void TfSelectFiles::DeleteFolder1Click() {
  const QString folder = STV4->CurrentPath();
  if (!DeleteFolderAsked(this, *Scope().Messages, folder)) return;
  STV4->Reload();
  // After deletion, the parent of the removed folder is selected.
  STV4->SelectPath(QFileInfo(folder).absolutePath());
}

void TfSelectFiles::SaveDefaultPath1Click() {
  const QString folder = Folder();
  // Needs a listed folder and a settings store; the saved folder is where Present starts next
  // time.
  if (folder.isEmpty() || !inputs_.Settings) return;
  inputs_.Settings->Write(texts::kSourceDirSetting, folder);
  Scope().Messages->Show(this, platform::TMessageKind::Information, texts::kSavedDefaultAs + folder);
}

void TfSelectFiles::SelectAll1Click() {
  SLV4->selectAll();
  SLV4->setFocus();
}

void TfSelectFiles::SelectNone1Click() {
  SLV4->clearSelection();
  SLV4->setFocus();
}

void TfSelectFiles::AutoUpdateClick() {
  // Turning Auto Update on also refreshes the known names, so only files that arrive afterwards
  // count as new.
  ChangeNotify1->SetActive(AutoUpdate->isChecked());
  if (AutoUpdate->isChecked()) RefreshKnownNames();
}

void TfSelectFiles::RefreshKnownNames() {
  knownNames_.clear();
  // Read from disk with the window's masks rather than from the list, so it holds the folder as it
  // is now.
  for (const ui::TFileEntry& entry : ListFolderEntries(Folder(), FileMasks(), false)) knownNames_ << entry.name;
}

void TfSelectFiles::ChangeNotify1Change() {
  ListAndSort();
  QStringList listed;
  for (int row = 0; row < SLV4->Count(); ++row) listed << SLV4->NameAt(row);
  // FirstNewName compares the relisted names with the known ones; "" means no new file, and the
  // list stays as relisted.
  const QString name = FirstNewName(listed, knownNames_);
  if (name.isEmpty()) return;
  SLV4->clearSelection();
  SelectName(name);
  // The new name becomes known, so the next change does not select it again.
  RefreshKnownNames();
  SLV4->setFocus();
  Preview1Click();
  emit NewFileSelected(name);
}

void TfSelectFiles::closeEvent(QCloseEvent* event) {
  // On close the watcher stops and Auto Update clears, so a hidden window neither relists nor
  // selects.
  ChangeNotify1->SetActive(false);
  AutoUpdate->setChecked(false);
  PGImage1->hide();
  event->accept();
}

void TfSelectFiles::keyPressEvent(QKeyEvent* event) {
  // Delete acts only while the list has focus; other keys go to the default handling.
  if (event->key() == Qt::Key_Delete && SLV4->hasFocus()) {
    Delete1Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace lumora::browser
