/*
 * A tool window that gathers file paths into a list and renames them as one numbered series. Paths
 * come from the selection at Present, from the main list's folder through the popup menu, or from
 * dropped files. Rename turns the rows into locally encoded paths and checks the base name and
 * starting number with the series checker. It then renames under a wait cursor and writes each
 * result line back over the matching row. Messages go to the linked message boxes or to the
 * default ones, and help and relisting happen only when a browser link is set.
 */
#include "tools/inc_rename_window.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>

#include "convert/incremental_rename.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "tools/convert_rules.h"
#include "tools/convert_texts.h"
#include "ui/command_table.h"

namespace lumora::tools {
namespace {

constexpr int kHelpTopic = 600;
// Together with the digits-only validator, the number field holds either nothing or one to five
// digits.
constexpr int kNumberLength = 5;

// Paths cross to and from the series renamer in the file system's encoding, so names outside ASCII
// keep their bytes.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromLocal(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The message for a naming that cannot be used, or "" when it can.
QString NamingProblemText(convert::TSeriesProblem problem) {
  switch (problem) {
    case convert::TSeriesProblem::None: return {};
    case convert::TSeriesProblem::EmptyName: return texts::kNewNameEmpty;
    case convert::TSeriesProblem::InvalidName: return texts::kNewNameInvalid;
    // An empty number and an invalid one share a single message.
    case convert::TSeriesProblem::EmptyNumber:
    case convert::TSeriesProblem::InvalidNumber: return texts::kNumberEmpty;
    case convert::TSeriesProblem::NameTooLong: return texts::kNameTooLong;
  }
  return {};
}

}  // namespace

// The links in the inputs may be null. Present replaces them later only when new ones are given.
TfrmIncRename::TfrmIncRename(const ui::TToolInputs& inputs)
    : QWidget(inputs.Owner, Qt::Tool),
      messages_(inputs.Messages),
      browser_(inputs.Browser),
      folder_(inputs.Folder),
      listed_(inputs.ListedFiles) {
  setObjectName(QStringLiteral("frmIncRename"));
  setWindowTitle(texts::kIncRenameTitle);
  setAcceptDrops(true);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox1"));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  newName_ = new QLineEdit(QStringLiteral("NewName"), this);
  newName_->setObjectName(QStringLiteral("NewName"));
  number_ = new QLineEdit(QStringLiteral("001"), this);
  number_->setObjectName(QStringLiteral("Number"));
  number_->setMaxLength(kNumberLength);
  // The pattern also accepts an empty string. UpdateRenameButton covers that case by turning
  // Rename off.
  number_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), number_));
  // Room for seven zero digits plus 12 pixels of padding.
  number_->setMaximumWidth(number_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
  connect(number_, &QLineEdit::textChanged, this, &TfrmIncRename::UpdateRenameButton);
  rename_ = new QPushButton(texts::kRename, this);
  rename_->setObjectName(QStringLiteral("RenameButton"));
  rename_->setDefault(true);
  connect(rename_, &QPushButton::clicked, this, &TfrmIncRename::Rename);
  auto* cancel = new QPushButton(texts::kCancel, this);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  auto* help = new QPushButton(texts::kHelp, this);
  help->setObjectName(QStringLiteral("HelpButton"));
  connect(help, &QPushButton::clicked, this, [this] {
    if (browser_) browser_->ShowHelpTopic(kHelpTopic);
  });

  auto* names = new QGridLayout;
  names->addWidget(new QLabel(texts::kNewName, this), 0, 0);
  names->addWidget(new QLabel(texts::kNumber, this), 0, 2);
  names->addWidget(newName_, 1, 0);
  names->addWidget(new QLabel(QStringLiteral("_"), this), 1, 1);
  names->addWidget(number_, 1, 2);
  names->setColumnStretch(0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(rename_);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(texts::kFilesToRename, this));
  layout->addWidget(list_, 1);
  layout->addLayout(names);
  layout->addLayout(buttons);

  popup_ = new QMenu(this);
  using TRow = ui::TCommand<TfrmIncRename>;
  // Static, so every window shares one table. BuildCommands turns the rows into actions of the
  // menus named in places, here only popup_. The Close row uses a lambda that takes the window.
  static const TRow kCommands[] = {
      {"Popup", "ImportCurrentDirectory1", "Import Current Directory", &TfrmIncRename::ImportCurrentDirectory},
      {"Popup", "DeleteSelected1", "Delete Selected", &TfrmIncRename::DeleteSelected, QKeySequence::Delete},
      {"Popup", "ClearAll1", "Clear All", &TfrmIncRename::ClearAll},
      {"Popup", "", "-"},
      {"Popup", "Close1", "Close", +[](TfrmIncRename& w) { w.close(); }, QKeySequence::Close},
  };
  ui::TCommandPlaces places;
  places.Menus = {{QStringLiteral("Popup"), popup_}};
  ui::BuildCommands(*this, kCommands, places);
  connect(list_, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { popup_->popup(list_->mapToGlobal(at)); });
  resize(520, 400);
}

// Without a linked set, the default message boxes are used.
platform::TMessageBoxes& TfrmIncRename::Messages() const { return messages_ ? *messages_ : platform::MessageBoxes(); }

void TfrmIncRename::Present(const ui::TToolInputs& inputs) {
  // The message and browser links change only when the new inputs carry them, while the folder and
  // the listed names are always replaced.
  if (inputs.Messages) messages_ = inputs.Messages;
  if (inputs.Browser) browser_ = inputs.Browser;
  folder_ = inputs.Folder;
  listed_ = inputs.ListedFiles;
  list_->clear();
  // Only a selection of two or more files is added; with one or none selected, the list opens
  // empty.
  if (inputs.SelectedFiles.size() > 1) AddFiles(inputs.SelectedFiles);
  show();
  raise();
  activateWindow();
}

void TfrmIncRename::AddFiles(const QStringList& paths) {
  for (const QString& path : paths) list_->addItem(path);  // item texts are never markup
}

QStringList TfrmIncRename::Lines() const {
  QStringList lines;
  for (int i = 0; i < list_->count(); ++i) lines << list_->item(i)->text();
  return lines;
}

void TfrmIncRename::UpdateRenameButton() { rename_->setEnabled(!number_->text().isEmpty()); }

void TfrmIncRename::Rename() {
  // The question comes before the naming check, with the row count filled in. Answering no leaves
  // the files and the list as they were.
  if (!Messages().AskYesNo(this, texts::kReadyToRename.arg(list_->count()))) return;
  std::vector<std::string> paths;
  for (const QString& line : Lines()) paths.push_back(Local(line));
  const convert::TSeriesNaming naming{newName_->text().toStdString(), number_->text().toStdString()};
  // The naming is checked against the paths themselves. Any problem is shown, and nothing is
  // renamed.
  if (const QString problem = NamingProblemText(convert::CheckSeriesNaming(naming, paths)); !problem.isEmpty()) {
    Messages().Show(this, platform::TMessageKind::Error, problem);
    return;
  }
  std::vector<convert::TRenameLine> lines;
  {
    platform::WaitCursor wait;
    // The wait cursor lasts only for the renaming, because its scope is this block.
    lines = convert::RenameSeries(paths, naming);
  }
  // Result lines are written back by index onto the rows in order. Afterwards the rows are the
  // only record of where each file went.
  for (size_t i = 0; i < lines.size(); ++i) list_->item(int(i))->setText(FromLocal(convert::RenameLineText(lines[i])));
  // The main list is reloaded so that it shows the new names.
  if (browser_) browser_->RelistFolder();
}

void TfrmIncRename::DeleteSelected() {
  // The loop walks from the end, so removing a row never shifts the indexes still to visit.
  // takeItem hands the item over, and it is deleted here.
  for (int i = list_->count() - 1; i >= 0; --i)
    if (list_->item(i)->isSelected()) delete list_->takeItem(i);
}

void TfrmIncRename::ClearAll() { list_->clear(); }

// The files of the main list as it is now (its mask and its order), not of the folder.
void TfrmIncRename::ImportCurrentDirectory() {
  // With a browser linked, its current folder and list are read at the moment of import. Otherwise
  // the values saved at Present are used.
  const QString folder = browser_ ? browser_->ShownFolder() : folder_;
  // Without a folder, nothing is added.
  if (folder.isEmpty()) return;
  const QDir dir(folder);
  QStringList paths;
  for (const QString& name : browser_ ? browser_->ListedFiles() : listed_) paths << dir.filePath(name);
  AddFiles(paths);
}

void TfrmIncRename::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmIncRename::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    const QString path = url.toLocalFile();
    // A URL that is not local, or that does not point to a regular file, is reported by name and
    // skipped. The rest of the drop still goes on.
    if (!url.isLocalFile() || !QFileInfo(path).isFile()) {
      Messages().Show(this, platform::TMessageKind::Error, texts::kCantEdit.arg(url.toDisplayString()));
      continue;
    }
    // A local file whose name is not accepted as an image is left out without a message.
    if (IsDroppableImageName(path)) paths << path;
  }
  AddFiles(paths);
  // The drop is accepted even when nothing was added.
  event->acceptProposedAction();
}

}  // namespace lumora::tools
