/*
 * Runs the album maker's tool window. The album's entries, font and file name, together with the
 * frame setup, live in members, and the tree list is rebuilt from album_.Entries after each change
 * instead of holding state of its own. Menu, popup, tool-bar and shortcut commands all come from
 * one table and are found again by object name. Preview starts a TAlbumPageBuild with the editing
 * commands disabled; when the build finishes, PagesBuilt releases it, reports unreadable files and
 * shows the preview. Optional hooks (AskOpenName, RunFrameSetup, ShowPreview and others) replace
 * the dialogs when set.
 */
#include "albums/album_maker.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "albums/album_icons.h"
#include "albums/album_pages.h"
#include "albums/album_view_window.h"
#include "albums/albums_texts.h"
#include "albums/frame_setup_dialog.h"
#include "albums/frame_setup_store.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "platform/colors.h"
#include "platform/message_box.h"
#include "platform/preferences.h"
#include "platform/settings.h"
#include "platform/wait_cursor.h"
#include "printing/page_setup_form.h"
#include "printing/preview_printer.h"
#include "tools/file_prop_window.h"
#include "tools/image_date_time.h"
#include "tools/pub_wizard.h"
#include "ui/command_table.h"

namespace lumora::albums {
namespace {

// Album entries keep file names in the local 8-bit encoding; these two convert between that and
// QString through QFile.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The commands that change the album or start a build; they rest while pages are built.
const char* const kEditingCommands[] = {
    "New1",         "Open1",         "PageSetup1",     "Preview1",         "ClearAll1",  "ImportAll1",
    "FrameSetup1",  "PreviewAlbum1", "FrameSetup2",    "DeleteSelection1", "DeleteAll1", "tbPageSetup",
    "tbFrameSetup", "tbClear",       "tbImport",       "tbMoveUp",         "tbMoveDown", "tbRotateCCW",
    "tbRotateCW",   "tbPreview",     "tbContactSheet", "EditCaption1"};

}  // namespace

// BuildWindow must run before BuildCommands, which attaches actions to ListView1 and fills the
// popup menu it creates. The list is then filled from the cleared album with the stored frame
// setup.
TfAlbum::TfAlbum(const ui::TToolInputs& inputs) : QMainWindow(inputs.Owner, Qt::Tool), inputs_(inputs) {
  setObjectName(QStringLiteral("fAlbum"));
  setWindowTitle(texts::kMakerTitle);
  BuildWindow();
  BuildCommands();
  ClearAlbum(album_);
  SeedFrameSetup();
  RefreshList();
}

TfAlbum::~TfAlbum() = default;

void TfAlbum::Present(const ui::TToolInputs& inputs) {
  // inputs_ is replaced on each call, so later imports use the folder and file list current at
  // that time.
  inputs_ = inputs;
  show();
  raise();
  activateWindow();
}

// ---- The window ----

void TfAlbum::BuildWindow() {
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ListView1 = new QTreeWidget;
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({texts::kFilenameColumn, texts::kCaptionColumn});
  ListView1->setColumnWidth(0, 220);
  ListView1->setColumnWidth(1, 240);
  ListView1->setRootIsDecorated(false);
  ListView1->setTextElideMode(Qt::ElideMiddle);  // a long path keeps its file's name in view
  ListView1->setUniformRowHeights(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView1->viewport()->setAcceptDrops(true);
  // Drags and drops arrive at the viewport, not the tree itself, so the filter is installed there.
  ListView1->viewport()->installEventFilter(this);
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { EditCaption1Click(); });
  connect(ListView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(ListView1->viewport()->mapToGlobal(at)); });
  layout->addWidget(ListView1);
  ProgressBar1 = new QProgressBar;
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setMaximumHeight(12);
  ProgressBar1->setValue(0);
  layout->addWidget(ProgressBar1);
  setCentralWidget(central);

  // As a child of the viewport, the editor shares the coordinate system of visualItemRect, which
  // EditCaption1Click uses to place it.
  CaptionEditor = new QLineEdit(ListView1->viewport());
  CaptionEditor->setObjectName(QStringLiteral("CaptionEditor"));
  CaptionEditor->setFrame(false);
  CaptionEditor->hide();
  CaptionEditor->installEventFilter(this);

  statusLeft_ = new QLabel;
  statusRight_ = new QLabel;
  statusRight_->setMinimumWidth(90);
  statusRight_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  statusBar()->addWidget(statusLeft_, 1);
  statusBar()->addPermanentWidget(statusRight_);
  resize(520, 420);
}

// Each row gives the menu, the action's object name, its text, handler and shortcut; "-" rows are
// separators. The object names are what Command, SetEditing and kEditingCommands look up, so
// renaming one breaks those lookups.
void TfAlbum::BuildCommands() {
  using TRow = ui::TCommand<TfAlbum>;
  constexpr auto kAlways = ui::kAlways;
  static const TRow kCommands[] = {
      {"&File", "New1", "New", &TfAlbum::New1Click, QKeySequence::New},
      {"&File", "Open1", "Open", &TfAlbum::Open1Click, QKeySequence::Open},
      {"&File", "Save1", "Save", &TfAlbum::Save1Click, QKeySequence::Save},
      {"&File", "SaveAs1", "Save as...", &TfAlbum::SaveAs1Click, QKeySequence::SaveAs},
      {"&File", "", "-"},
      {"&File", "SelectPrinter1", "Select Printer...", &TfAlbum::SelectPrinter1Click},
      {"&File", "PageSetup1", "Page Setup...", &TfAlbum::PageSetup1Click},
      {"&File", "Preview1", "Preview Current Album", &TfAlbum::Preview1Click, QKeySequence::Print},
      {"&File", "Print1", "Print Current Album", nullptr, {}, kAlways, ui::kHidden},
      {"&File", "", "-"},
      {"&File", "Close1", "Close", &TfAlbum::Close1Click},
      {"&Edit", "ClearAll1", "Clear All Entries", &TfAlbum::ClearAll1Click},
      {"&Edit", "ImportAll1", "Import All Files", &TfAlbum::ImportAll1Click, Qt::CTRL | Qt::Key_I},
      {"&Edit", "FrameSetup1", "Frame Setup...", &TfAlbum::FrameSetup1Click},
      {"Popup", "ViewImage1", "View Image", &TfAlbum::ViewImage1Click},
      {"Popup", "ImageProperties1", "Image Properties", &TfAlbum::ImageProperties1Click},
      {"Popup", "PreviewAlbum1", "Preview Album...", &TfAlbum::Preview1Click},
      {"Popup", "FrameSetup2", "Frame Setup...", &TfAlbum::FrameSetup1Click},
      {"Popup", "", "-"},
      {"Popup", "DeleteSelection1", "Delete Selection", &TfAlbum::DeleteSelection1Click, Qt::Key_Delete},
      {"Popup", "DeleteAll1", "Delete All", &TfAlbum::ClearAll1Click},
      {"Tool", "tbPageSetup", "Page Setup", &TfAlbum::PageSetup1Click},
      {"Tool", "tbFrameSetup", "Frame Setup", &TfAlbum::FrameSetup1Click},
      {"Tool", "tbClear", "Clear List", &TfAlbum::ClearAll1Click},
      {"Tool", "tbImport", "Import Directory", &TfAlbum::ImportAll1Click},
      {"Tool", "", "-"},
      {"Tool", "tbMoveUp", "Move Up", &TfAlbum::MoveUp1Click, Qt::CTRL | Qt::Key_Up},
      {"Tool", "tbMoveDown", "Move Down", &TfAlbum::MoveDown1Click, Qt::CTRL | Qt::Key_Down},
      {"Tool", "tbRotateCCW", "Rotate Counter Clockwise", &TfAlbum::RotateCCW1Click, Qt::CTRL | Qt::Key_L},
      {"Tool", "tbRotateCW", "Rotate Clockwise", &TfAlbum::RotateCW1Click, Qt::CTRL | Qt::Key_R},
      {"Tool", "", "-"},
      {"Tool", "tbPreview", "Preview", &TfAlbum::Preview1Click},
      {"Tool", "tbContactSheet", "Contact Sheet", &TfAlbum::ContactSheet1Click},
      {"Tool", "tbWebAlbum", "Create Web Photo Album", &TfAlbum::WebAlbum1Click},
      {"", "EditCaption1", "Edit Caption", &TfAlbum::EditCaption1Click, Qt::Key_Insert},
      {"", "StopBuild1", "Stop", &TfAlbum::StopBuild, Qt::Key_Escape},
  };
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));
  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  tools->setObjectName(QStringLiteral("ToolBar1"));
  tools->setMovable(false);
  tools->setIconSize(QSize(20, 20));
  ui::TCommandPlaces places;
  places.MenuBar = menuBar();
  places.Menus = {{QStringLiteral("Popup"), popup_}};
  places.ToolBar = tools;
  // Names that are not tool-bar commands map to None and so get an empty icon.
  places.CustomIcon = [this](const QString& name) { return AlbumIcon(AlbumIconOf(name), style()); };
  ui::BuildCommands(*this, kCommands, places);
  // The list's keys act where the list has the focus, so the caption editor keeps its own.
  for (const char* name : {"DeleteSelection1", "EditCaption1"}) {
    QAction* action = Command(QString::fromLatin1(name));
    removeAction(action);
    action->setShortcutContext(Qt::WidgetShortcut);
    ListView1->addAction(action);
  }
  Command(QStringLiteral("StopBuild1"))->setEnabled(false);  // only while pages are built
}

void TfAlbum::StopBuild() {
  if (build_) build_->Stop();
}

QAction* TfAlbum::Command(const QString& objectName) const { return findChild<QAction*>(objectName); }

QString TfAlbum::StatusText() const { return statusLeft_->text(); }
QString TfAlbum::CountText() const { return statusRight_->text(); }

int TfAlbum::SelectedIndex() const {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  // Single selection allows at most one item; with none selected the result is -1.
  return selected.size() == 1 ? ListView1->indexOfTopLevelItem(selected.front()) : -1;
}

void TfAlbum::SelectIndex(int index) {
  QTreeWidgetItem* item = ListView1->topLevelItem(index);
  // The selection is cleared first, so an index with no item (such as -1 after the last entry is
  // deleted) leaves nothing selected.
  ListView1->clearSelection();
  if (!item) return;
  item->setSelected(true);
  ListView1->setCurrentItem(item);
  ListView1->scrollToItem(item);
}

void TfAlbum::RefreshRow(int index) {
  QTreeWidgetItem* item = ListView1->topLevelItem(index);
  // Guards both a missing list item and an index beyond the entries, so a list and album briefly
  // out of step cannot cause an out-of-range read.
  if (!item || index >= int(album_.Entries.size())) return;
  const TAlbumEntry& e = album_.Entries[std::size_t(index)];
  item->setText(0, FromNative(e.FileName));
  item->setText(1, QString::fromStdString(e.Caption));
  item->setIcon(0, RotationIcon(e.QuarterTurns));
}

void TfAlbum::RefreshList() {
  // The rows are about to be recreated, so an open caption edit is dropped unsaved; the selected
  // index is remembered and restored only if it is still in range.
  CloseCaptionEditor(false);
  const int selected = SelectedIndex();
  ListView1->clear();
  QList<QTreeWidgetItem*> items;
  for (std::size_t i = 0; i < album_.Entries.size(); ++i) items << new QTreeWidgetItem;
  ListView1->addTopLevelItems(items);
  for (int i = 0; i < int(items.size()); ++i) RefreshRow(i);
  if (selected >= 0 && selected < int(items.size())) SelectIndex(selected);
  RefreshCount();
}

void TfAlbum::RefreshCount() { statusRight_->setText(QString::number(album_.Entries.size())); }

void TfAlbum::ShowMessage(const QString& text) {
  (inputs_.Messages ? *inputs_.Messages : platform::MessageBoxes())
      .Show(this, platform::TMessageKind::Information, text);
}

void TfAlbum::ShowError(const QString& text) {
  (inputs_.Messages ? *inputs_.Messages : platform::MessageBoxes()).Show(this, platform::TMessageKind::Error, text);
}

bool TfAlbum::AskYesNo(const QString& text) {
  return (inputs_.Messages ? *inputs_.Messages : platform::MessageBoxes()).AskYesNo(this, text);
}

void TfAlbum::SeedFrameSetup() {
  platform::TSettingsStore& store = inputs_.Settings ? *inputs_.Settings : platform::SettingsStore();
  // The current setup_ is passed in, and on a failed read setup_ stays as it was and the error is
  // shown.
  if (const auto stored = ReadFrameSetup(store, setup_)) setup_ = *stored;
  else ShowError(texts::kErrorReadingSettings);
}

// ---- File ----

void TfAlbum::New1Click() {
  // Besides emptying the album, this rereads the stored frame setup, discarding the settings an
  // opened album's header had applied.
  ClearAlbum(album_);
  SeedFrameSetup();
  RefreshList();
}

namespace {

QString StartFolder(const std::string& albumFile) {
  // Prefers the current album's folder, then the user's pictures folder if it exists, then the
  // home folder.
  if (!albumFile.empty()) return QFileInfo(FromNative(albumFile)).absolutePath();
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

}  // namespace

void TfAlbum::Open1Click() {
  const QString path = AskOpenName ? AskOpenName(this)
                                   : QFileDialog::getOpenFileName(this, texts::kOpenAlbumTitle,
                                                                  StartFolder(album_.FileName), texts::kAlbumFilter);
  // Both a cancelled dialog and a hook returning empty leave the album untouched.
  if (!path.isEmpty()) OpenAlbumFile(path);
}

bool TfAlbum::OpenAlbumFile(const QString& path) {
  album::TAlbumReadResult read;
  {
    // The wait cursor is scoped to the read alone, so an error box appears with the normal cursor.
    platform::WaitCursor wait;
    read = album::ReadAlbumFile(Native(path));
  }
  if (!read.Album) {
    ShowError(QString::fromStdString(album::AlbumFaultText(read.Fault, read.Detail)));
    return false;
  }
  album_.Entries = std::move(read.Album->Entries);
  album_.Font = read.Album->Header.Font;
  album_.FileName = Native(path);
  ApplyAlbumHeader(setup_, read.Album->Header);
  RefreshList();
  // An album whose file ended inside an entry is still loaded, and the user is told afterwards.
  if (read.EndedInsideEntry) ShowMessage(texts::kEndedInsideEntry);
  return true;
}

void TfAlbum::Save1Click() {
  // An album without a file asks for one, as "Save as..." does.
  if (album_.FileName.empty()) return SaveAs1Click();
  const QString name = FromNative(album_.FileName);
  // Answering No here falls through to Save as rather than cancelling.
  if (AskYesNo(texts::kReplace.arg(name))) SaveAlbumFile(name);
  else SaveAs1Click();
}

void TfAlbum::SaveAs1Click() {
  // An empty album is refused before a name is asked; the album's file name changes only after a
  // successful write.
  if (album_.Entries.empty()) return ShowMessage(texts::kNothingToSave);
  QString path;
  if (AskSaveName) {
    path = AskSaveName(this, FromNative(album_.FileName));
  } else {
    QFileDialog dialog(this, texts::kSaveAlbumTitle, StartFolder(album_.FileName), texts::kAlbumFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(texts::kAlbumSuffix);
    if (!album_.FileName.empty()) dialog.selectFile(FromNative(album_.FileName));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().front();
  }
  if (!path.isEmpty() && SaveAlbumFile(path)) album_.FileName = Native(path);
}

bool TfAlbum::SaveAlbumFile(const QString& path) {
  if (album_.Entries.empty()) {
    ShowMessage(texts::kNothingToSave);
    return false;
  }
  // The album is serialised first, so serialisation faults are reported before the file on disk is
  // touched.
  const album::TAlbumWriteResult written = album::WriteAlbum({AlbumHeaderOf(setup_, album_.Font), album_.Entries});
  if (written.Fault != album::TAlbumFault::None) {
    ShowError(QString::fromStdString(album::AlbumFaultText(written.Fault, written.Detail)));
    return false;
  }
  try {
    platform::WaitCursor wait;
    // Any exception from the write is shown with the path and its message, and false is returned.
    WriteFileSafely(Native(path), [&written](TStream& out) { out.Write(written.Bytes.data(), written.Bytes.size()); });
  } catch (const std::exception& e) {
    ShowError(texts::kCannotSave.arg(path, QString::fromUtf8(e.what())));
    return false;
  }
  return true;
}

void TfAlbum::PageSetup1Click() { PrintEngine().PageSetup(this); }

namespace {

// The system's print dialog used to choose a printer, its paper and orientation only.
bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  // No page range or copies; the PDF sheet stays a choice where no printer is installed.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile);
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(texts::kOK);  // nothing is printed here
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void TfAlbum::SelectPrinter1Click() {
  printing::TPreviewPrinter& engine = PrintEngine();
  QPrinter printer(QPrinter::HighResolution);
  // The printer is set up from the engine's current device and orientation first, so the dialog
  // opens on those choices.
  engine.Device().Configure(printer, engine.Orientation);
  const bool chosen = RunPrinterSetup ? RunPrinterSetup(printer, this) : ChoosePrinter(printer, this);
  if (!chosen) return;
  // NativeFormat means a real printer was chosen; PDF output passes an empty printer name, with
  // the paper size still taken from the dialog.
  const bool toPrinter = printer.outputFormat() == QPrinter::NativeFormat;
  engine.Device().SelectPrinter(toPrinter ? printer.printerName() : QString(), printer.pageLayout().pageSize());
  engine.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                           ? printing::TPrinterOrientation::poLandscape
                           : printing::TPrinterOrientation::poPortrait;
}

// Only hidden: the window keeps its album, and Present shows it again.
void TfAlbum::Close1Click() { hide(); }

// ---- Edit ----

void TfAlbum::ClearAll1Click() {
  album_.Entries.clear();
  RefreshList();
}

void TfAlbum::ImportAll1Click() {
  // Only files ImportsFile accepts are considered, and entries whose names cannot be stored in an
  // album are skipped without a message.
  for (const QString& name : inputs_.ListedFiles) {
    if (!ImportsFile(Native(name))) continue;
    TAlbumEntry entry = NewEntry(Native(inputs_.Folder), Native(name));
    if (album::StorableFileName(entry.FileName)) album_.Entries.push_back(std::move(entry));
  }
  RefreshList();
}

void TfAlbum::AddDroppedFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    const std::string native = Native(path);
    // Files the drop filter rejects are skipped silently, while unstorable names are reported one
    // by one; new entries start with no caption and no turn.
    if (!DropAcceptsFile(NameOf(native))) continue;
    if (!album::StorableFileName(native)) {
      ShowError(texts::kCantEdit + path);
      continue;
    }
    album_.Entries.push_back({native, "", 0});
  }
  RefreshList();
}

void TfAlbum::FrameSetup1Click() {
  TfAPrefs dialog(setup_, this);
  if (RunFrameSetup) RunFrameSetup(dialog);
  else dialog.exec();
  // setup_ is taken from the dialog after it closes and then written to the settings store.
  setup_ = dialog.Setup();
  platform::TSettingsStore& store = inputs_.Settings ? *inputs_.Settings : platform::SettingsStore();
  if (!WriteFrameSetup(store, setup_)) ShowError(texts::kCannotStoreSettings);
}

// ---- The list ----

void TfAlbum::DeleteSelection1Click() {
  const int index = SelectedIndex();
  if (index < 0) return;
  album_.Entries.erase(album_.Entries.begin() + index);
  RefreshList();
  // The selection moves to the same position, or to the new last row; on an emptied list that is
  // -1, which selects nothing.
  SelectIndex(std::min(index, int(album_.Entries.size()) - 1));
}

void TfAlbum::MoveSelected(bool up) {
  const int index = SelectedIndex();
  if (index < 0) return;
  const auto moved =
      up ? MoveEntryUp(album_.Entries, std::size_t(index)) : MoveEntryDown(album_.Entries, std::size_t(index));
  // Nothing is returned when the entry is already at the top or bottom, and the list is then left
  // as it is.
  if (!moved) return;
  RefreshList();
  SelectIndex(int(*moved));
}

void TfAlbum::TurnSelected(bool clockwise) {
  const int index = SelectedIndex();
  if (index < 0) return;
  TAlbumEntry& entry = album_.Entries[std::size_t(index)];
  if (clockwise) RotateClockwise(entry);
  else RotateCounterClockwise(entry);
  // A turn changes only that entry, so only its row and rotation icon are redrawn.
  RefreshRow(index);
}

void TfAlbum::MoveUp1Click() { MoveSelected(true); }
void TfAlbum::MoveDown1Click() { MoveSelected(false); }
void TfAlbum::RotateCW1Click() { TurnSelected(true); }
void TfAlbum::RotateCCW1Click() { TurnSelected(false); }

void TfAlbum::EditCaption1Click() {
  const int index = SelectedIndex();
  // Captions cannot be edited during a build; the editor's rectangle is the row shifted right by
  // the first column's width, so it covers just the caption column.
  if (index < 0 || build_) return;
  QTreeWidgetItem* item = ListView1->topLevelItem(index);
  editedRow_ = index;
  CaptionEditor->setGeometry(ListView1->visualItemRect(item).adjusted(ListView1->columnWidth(0), 0, 0, 0));
  CaptionEditor->setText(item->text(1));
  CaptionEditor->selectAll();
  CaptionEditor->show();
  CaptionEditor->setFocus();
}

void TfAlbum::CloseCaptionEditor(bool store) {
  if (!CaptionEditor || !CaptionEditor->isVisible()) return;
  // The row is captured and the editor hidden before the caption is stored; the FocusOut this may
  // cause re-enters here and returns early at the visibility check.
  const int row = editedRow_;
  editedRow_ = -1;
  CaptionEditor->hide();
  ListView1->setFocus();
  if (store && row >= 0 && row < int(album_.Entries.size())) {
    album_.Entries[std::size_t(row)].Caption = album::CleanCaption(CaptionEditor->text().toStdString());
    RefreshRow(row);
  }
}

bool TfAlbum::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CaptionEditor) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Enter and Return store the caption and Escape discards it; the key is consumed either way.
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        CloseCaptionEditor(key != Qt::Key_Escape);
        return true;
      }
    } else if (event->type() == QEvent::ShortcutOverride) {
      // Escape and Enter belong to the editor while it is open.
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Accepting ShortcutOverride keeps window shortcuts, such as Escape for StopBuild1, from
      // taking these keys, so the KeyPress reaches the branch above.
      if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      CloseCaptionEditor(false);  // only Enter stores
    }
    return QMainWindow::eventFilter(watched, event);
  }
  if (watched == ListView1->viewport()) {
    // While pages are built, drags are ignored and drops swallowed, so the album cannot change
    // under the build.
    const bool accepting = !build_;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (accepting && drag->mimeData()->hasUrls()) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!accepting) return true;
      QStringList paths;
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      AddDroppedFiles(paths);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfAlbum::keyPressEvent(QKeyEvent* event) {
  // Escape stops a running build here as well as through the StopBuild1 shortcut.
  if (event->key() == Qt::Key_Escape && build_) return StopBuild();
  QMainWindow::keyPressEvent(event);
}

// ---- Pictures of one entry ----

void TfAlbum::ViewImage1Click() {
  const int index = SelectedIndex();
  if (index < 0) return ShowMessage(texts::kClickFilenameFirst);
  const TAlbumEntry& entry = album_.Entries[std::size_t(index)];
  std::unique_ptr<TPixelGraphic> picture;
  try {
    platform::WaitCursor wait;
    // Loads with the user's upright preference; a turned entry's failure reports a rotation error,
    // any other reports the file name.
    picture = LoadEntryPicture(entry, platform::ShowPicturesUpright());
  } catch (const std::exception&) {
    return ShowError(entry.QuarterTurns > 0 ? texts::kErrorRotating : texts::kCantLoad + FromNative(entry.FileName));
  }
  // The view window takes ownership of the loaded picture.
  auto* window = new TAlbumViewWindow(this, FromNative(entry.FileName), std::move(picture));
  window->show();
}

void TfAlbum::ImageProperties1Click() {
  const int index = SelectedIndex();
  if (index < 0) return ShowMessage(texts::kClickFilenameFirst);
  ui::TToolInputs inputs = inputs_;
  inputs.Owner = this;
  // The properties window is given only this entry's file, whatever files are listed in the main
  // window.
  inputs.SelectedFiles = {FromNative(album_.Entries[std::size_t(index)].FileName)};
  tools::TfrmFileProp properties(inputs);
  properties.Present(inputs);
}

// ---- Printing ----

void TfAlbum::SetPrintEngine(std::unique_ptr<printing::TPreviewPrinter> engine) { printer_ = std::move(engine); }

printing::TPreviewPrinter& TfAlbum::PrintEngine() {
  // The engine is created on first use and its album and start settings applied once;
  // SetPrintEngine can supply one instead.
  if (!printer_) {
    printer_ = std::make_unique<printing::TPreviewPrinter>();
    printing::ApplyAlbumSettings(*printer_);
    // The stored page setup defaults apply as they do to the main window's engine.
    printing::ApplyStartDefaults(*printer_, printing::LocaleIsMetric());
  }
  return *printer_;
}

void TfAlbum::Preview1Click() { BuildPages(); }

void TfAlbum::ContactSheet1Click() {
  if (build_) return;
  // Landscape orientation and the contact-sheet setup stay in force after the build.
  PrintEngine().Orientation = printing::TPrinterOrientation::poLandscape;
  ApplyContactSheet(setup_);
  BuildPages();
}

void TfAlbum::WebAlbum1Click() {
  if (build_) return;
  // The open caption edit is stored first, so the wizard sees it. The wizard is created once and
  // reused, and it receives setup_ by pointer; the settings are written only if it changed them.
  CloseCaptionEditor(true);
  if (!webWizard_) {
    ui::TToolInputs inputs = inputs_;
    inputs.Owner = this;
    webWizard_ = new tools::TfrmPubWizard(inputs);
  }
  const TFrameSetup before = setup_;
  webWizard_->setWindowModality(Qt::ApplicationModal);
  webWizard_->Present(album_.Entries, &setup_);
  if (RunWebWizard) RunWebWizard(*webWizard_);
  else webWizard_->exec();
  if (setup_ != before) {
    platform::TSettingsStore& store = inputs_.Settings ? *inputs_.Settings : platform::SettingsStore();
    if (!WriteFrameSetup(store, setup_)) ShowError(texts::kCannotStoreSettings);
  }
}

void TfAlbum::SetEditing(bool enabled) {
  for (const char* name : kEditingCommands)
    if (QAction* action = Command(QString::fromLatin1(name))) action->setEnabled(enabled);
  // StopBuild1 is always set opposite to the editing commands.
  if (QAction* stop = Command(QStringLiteral("StopBuild1"))) stop->setEnabled(!enabled);
}

void TfAlbum::BuildPages() {
  if (build_) return;
  CloseCaptionEditor(false);
  TAlbumPrintJob job;
  // The job takes its own copy of the entries and setup. The caption colour is resolved here on
  // the UI thread, falling back to black.
  job.Entries = album_.Entries;
  job.Setup = setup_;
  job.Font = album_.Font;
  job.CaptionColor = platform::ColorFromSetting(setup_.CaptionColor, palette()).value_or(Qt::black);
  job.Upright = platform::ShowPicturesUpright();
  job.DateTime = [](const std::string& path) { return tools::GetImageDateTime(FromNative(path)).toStdString(); };
  build_ = std::make_unique<TAlbumPageBuild>(PrintEngine(), std::move(job));
  const int count = build_->Count();
  connect(build_.get(), &TAlbumPageBuild::EntryStarting, this, [this, count](int index, const QString& path) {
    statusLeft_->setText(texts::kHitEscape + path);
    statusRight_->setText(QStringLiteral("%1/%2    ").arg(index + 1).arg(count));
  });
  connect(build_.get(), &TAlbumPageBuild::EntryRecorded, this,
          [this](int index) { ProgressBar1->setValue(index + 1); });
  connect(build_.get(), &TAlbumPageBuild::Finished, this,
          [this] { QTimer::singleShot(0, this, &TfAlbum::PagesBuilt); });
  SetEditing(false);
  setCursor(Qt::BusyCursor);
  // max(count, 1) avoids a 0..0 range, which QProgressBar shows as a busy indicator.
  ProgressBar1->setRange(0, std::max(count, 1));
  ProgressBar1->setValue(0);
  build_->Start();
}

void TfAlbum::PagesBuilt() {
  if (!build_) return;
  // The failures are copied before build_ is released.
  const QStringList failures = build_->Failures();
  build_.reset();
  unsetCursor();
  ProgressBar1->setValue(0);
  statusLeft_->setText(texts::kDone);
  RefreshCount();
  SetEditing(true);
  if (!failures.isEmpty()) {
    constexpr int kListed = 15;
    QStringList lines = failures.mid(0, kListed);
    // Example: 20 failures list the first 15 names and then one line for the 5 more.
    if (failures.size() > kListed) lines << texts::kMoreUnreadable.arg(failures.size() - kListed);
    ShowError(texts::kUnreadableSummary.arg(failures.size()) + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
  }
  // The ShowPreview hook replaces the engine's own preview window when set.
  if (ShowPreview) ShowPreview(PrintEngine());
  else PrintEngine().ShowPreview(this);
}

}  // namespace lumora::albums
