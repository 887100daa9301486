/*
 * Builds the File Search tool window and runs one search at a time. btnFindClick turns the
 * controls into the roots, masks and filter of a fileops::TSearchRun and starts a timer. On each
 * tick Poll moves the worker's new paths into the TSearchResults model and shows the folder being
 * walked. Once the run reports finished, Finish stops the timer, drops the run and restores the
 * buttons and cursor. A set run_ marks a running search; while it lasts, Find, folder changes and
 * double clicks are refused.
 */
#include "browser/search_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "browser/search_results.h"
#include "browser/search_texts.h"
#include "fileops/file_search.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/wait_cursor.h"
#include "ui/status_bar.h"

namespace lumora::browser {
namespace {
// How often Poll collects the worker's results while a search runs, in milliseconds.
constexpr int kPollMilliseconds = 50;
// The list holds at most this many results; a search that finds more says so.
constexpr std::size_t kListCapacity = 1'000'000;
}  // namespace

TfSearch::TfSearch(const ui::TToolInputs& inputs) : QWidget(inputs.Owner, Qt::Tool), inputs_(inputs) {
  setObjectName(QStringLiteral("fSearch"));
  setWindowTitle(texts::kSearchCaption);
  // Replaces the flags given to QWidget, keeping Tool and adding the minimize and close buttons.
  setWindowFlags(Qt::Tool | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  resize(345, 460);

  auto* group = new QGroupBox(texts::kSearchGroup, this);
  group->setObjectName(QStringLiteral("RG1"));
  InFolder = new QRadioButton(texts::kInFolder, group);
  InFolder->setObjectName(QStringLiteral("InFolder"));
  AllDrives = new QRadioButton(texts::kAllDrives, group);
  SelectedDrive = new QRadioButton(texts::kSelectedDrive, group);
  // Drive search is the default; the end of the constructor switches to InFolder when there is a
  // folder.
  SelectedDrive->setChecked(true);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(InFolder);
  groupLayout->addWidget(AllDrives);
  groupLayout->addWidget(SelectedDrive);
  DriveComboBox1 = new QComboBox(this);
  DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
  SearchFor = new QLineEdit(texts::kDefaultMask, this);
  SearchFor->setObjectName(QStringLiteral("SearchFor"));
  btnFind = new QPushButton(texts::kFind, this);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnStop = new QPushButton(texts::kStop, this);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  // Find and Stop share one place and only one is visible at a time; Stop shows during a search.
  btnStop->hide();
  BySize = new QCheckBox(texts::kBySize, this);
  BySize->setObjectName(QStringLiteral("BySize"));
  MinSize = new QSpinBox(this);
  MaxSize = new QSpinBox(this);
  for (QSpinBox* box : {MinSize, MaxSize}) {
    box->setRange(0, 100'000'000);
    box->setSuffix(QStringLiteral(" KB"));
  }
  MaxSize->setValue(1024);
  ByDate = new QCheckBox(texts::kByDate, this);
  ByDate->setObjectName(QStringLiteral("ByDate"));
  // The default date range is the last month up to today.
  DateFrom = new QDateEdit(QDate::currentDate().addMonths(-1), this);
  DateTo = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* edit : {DateFrom, DateTo}) edit->setCalendarPopup(true);
  ListBox1 = new QListView(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  // Every row takes the height of the first, so the view need not measure each of up to a million
  // paths.
  ListBox1->setUniformItemSizes(true);
  ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Results = new TSearchResults(this);
  ListBox1->setModel(Results);
  // Its single panel holds the hint, then the folder being walked, then the found count.
  SB1 = new ui::TStatusBar({{2000, Qt::AlignLeft}}, this);
  SB1->setObjectName(QStringLiteral("SB1"));
  SB1->SetPanelText(0, texts::kSearchHint);

  auto* top = new QHBoxLayout;
  top->addWidget(group);
  auto* right = new QVBoxLayout;
  right->addWidget(DriveComboBox1);
  right->addWidget(new QLabel(texts::kSearchFor, this));
  auto* findRow = new QHBoxLayout;
  findRow->addWidget(SearchFor, 1);
  findRow->addWidget(btnFind);
  findRow->addWidget(btnStop);
  right->addLayout(findRow);
  top->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 0);
  layout->addLayout(top);
  const auto rangeRow = [&](QCheckBox* check, QWidget* from, QWidget* to) {
    auto* row = new QHBoxLayout;
    row->addWidget(check);
    row->addWidget(from, 1);
    row->addWidget(new QLabel(texts::kRangeTo, this));
    row->addWidget(to, 1);
    layout->addLayout(row);
  };
  rangeRow(BySize, MinSize, MaxSize);
  rangeRow(ByDate, DateFrom, DateTo);
  layout->addWidget(ListBox1, 1);
  layout->addWidget(SB1);

  // Started by btnFindClick and stopped by Finish, so it ticks only while run_ is set.
  poll_ = new QTimer(this);
  poll_->setInterval(kPollMilliseconds);
  connect(poll_, &QTimer::timeout, this, &TfSearch::Poll);
  connect(AllDrives, &QRadioButton::toggled, this, &TfSearch::RG1Click);
  connect(InFolder, &QRadioButton::toggled, this, &TfSearch::RG1Click);
  connect(BySize, &QCheckBox::toggled, this, &TfSearch::RangesChanged);
  connect(ByDate, &QCheckBox::toggled, this, &TfSearch::RangesChanged);
  connect(btnFind, &QPushButton::clicked, this, &TfSearch::btnFindClick);
  connect(btnStop, &QPushButton::clicked, this, &TfSearch::btnStopClick);
  connect(SearchFor, &QLineEdit::returnPressed, this, &TfSearch::btnFindClick);
  connect(ListBox1, &QListView::doubleClicked, this, &TfSearch::ListBox1DblClick);
  // The drives start as the mounted ones, and the combo box preselects the drive holding the
  // default folder.
  SetDrives(SearchDrives(MountedVolumes()));
  SetFolder(inputs.Folder);
  if (!folder_.isEmpty()) InFolder->setChecked(true);
  // Brings the enabled states in line with the initial checks, which were made before the signals
  // were connected.
  RG1Click();
  RangesChanged();
}

TfSearch::~TfSearch() {
  if (run_) QApplication::restoreOverrideCursor();  // the run itself stops and joins its worker
}

void TfSearch::Present(const ui::TToolInputs& inputs) {
  inputs_ = inputs;
  // While a search runs the folder stays as it was, so InFolder keeps naming the folder being
  // searched.
  if (!run_) SetFolder(inputs.Folder);
  show();
  raise();
  activateWindow();
  SearchFor->setFocus();
}

void TfSearch::SetDrives(const QList<TMountedVolume>& drives) {
  drives_ = drives;
  DriveComboBox1->clear();
  // Combo box rows follow drives_ one for one, so a row index is also a drives_ index for
  // SearchRoots.
  for (const TMountedVolume& drive : drives_) DriveComboBox1->addItem(DriveCaption(drive));
  DriveComboBox1->setCurrentIndex(DriveHolding(drives_, platform::DefaultFolder()));
}

// The main window's folder is offered while there is one; without it the drives remain.
void TfSearch::SetFolder(const QString& folder) {
  folder_ = folder;
  InFolder->setEnabled(!folder_.isEmpty());
  InFolder->setToolTip(folder_);
  InFolder->setText(folder_.isEmpty() ? texts::kInFolder
                                      : texts::kInFolder + QStringLiteral(": ") + QFileInfo(folder_).fileName());
  // InFolder is disabled without a folder, so its check moves to the selected drive.
  if (folder_.isEmpty() && InFolder->isChecked()) SelectedDrive->setChecked(true);
}

// Both connected radio buttons call this on every toggle, which also covers SelectedDrive's
// changes.
void TfSearch::RG1Click() { DriveComboBox1->setEnabled(SelectedDrive->isChecked()); }

void TfSearch::RangesChanged() {
  MinSize->setEnabled(BySize->isChecked());
  MaxSize->setEnabled(BySize->isChecked());
  DateFrom->setEnabled(ByDate->isChecked());
  DateTo->setEnabled(ByDate->isChecked());
}

void TfSearch::btnFindClick() {
  // One search at a time; Return in SearchFor also lands here.
  if (run_) return;
  Results->Clear();
  // Repaints now so the emptied list shows before the worker starts.
  ListBox1->repaint();
  btnFind->hide();
  btnStop->show();
  capacityShown_ = false;
  fileops::TSearchRun::TOptions options;
  const QStringList roots = InFolder->isChecked()
                                ? QStringList{folder_}
                                : SearchRoots(drives_, AllDrives->isChecked(), DriveComboBox1->currentIndex());
  // Paths go to the worker as bytes in the local file-name encoding, and Poll decodes its results
  // the same way.
  for (const QString& root : roots) options.roots.push_back(QFile::encodeName(root).toStdString());
  options.filter =
      SearchFilter(BySize->isChecked() ? std::optional(std::pair(MinSize->value(), MaxSize->value())) : std::nullopt,
                   ByDate->isChecked() ? std::optional(std::pair(DateFrom->date(), DateTo->date())) : std::nullopt);
  options.masks = QFile::encodeName(SearchFor->text()).toStdString();
  options.capacity = kListCapacity;
  options.stopAtRefusedRoot = !AllDrives->isChecked();
  // Restored by Finish, or by the destructor if the window goes during a search.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  run_ = std::make_unique<fileops::TSearchRun>(std::move(options));
  poll_->start();
}

void TfSearch::btnStopClick() {
  if (!run_) return;
  // The worker looks at Stop between two entries, so it ends at once; what it found up
  // to then is listed and counted.
  run_->Stop();
  run_->Wait();
  // Poll then hands over what remains and, once the run reports finished, ends the search through
  // Finish.
  Poll();
}

void TfSearch::keyPressEvent(QKeyEvent* event) {
  // Escape only stops a search and is not passed on, so it does nothing while the window is idle.
  if (event->key() == Qt::Key_Escape) {
    btnStopClick();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfSearch::Poll() {
  if (!run_) return;
  const bool finished = run_->Finished();  // read before taking, so nothing is left behind
  const std::vector<std::string> batch = run_->TakeResults();
  if (!batch.empty()) {
    QStringList paths;
    paths.reserve(qsizetype(batch.size()));
    for (const std::string& path : batch) paths << QFile::decodeName(QByteArray::fromStdString(path));
    Results->Add(std::move(paths));
  }
  const QString folder = QFile::decodeName(QByteArray::fromStdString(run_->CurrentFolder()));
  // An empty folder keeps the previous status text.
  if (!folder.isEmpty()) SB1->SetPanelText(0, folder);
  if (run_->CapacityReached() && !capacityShown_) {
    capacityShown_ = true;
    if (inputs_.Messages) inputs_.Messages->Show(this, platform::TMessageKind::Information, texts::kListCapacity);
    if (!run_) return;  // the search ended while the message was up
  }
  // Finish runs only after the last batch of a finished run has been added above.
  if (finished) Finish();
}

void TfSearch::Finish() {
  poll_->stop();
  // The run is destroyed before the signal, so Searching() is already false for SearchEnded's
  // receivers.
  run_.reset();
  btnStop->hide();
  btnFind->show();
  QApplication::restoreOverrideCursor();
  SB1->SetPanelText(0, FoundText(Results->Count()));
  emit SearchEnded();
}

void TfSearch::ListBox1DblClick() {
  const QModelIndex current = ListBox1->currentIndex();
  // Shows nothing while a search is running or when no row is current.
  if (run_ || !current.isValid()) return;
  // The hourglass lasts until ShowFileInBrowser returns.
  const platform::WaitCursor hourglass;
  if (inputs_.Browser) inputs_.Browser->ShowFileInBrowser(Results->PathAt(current.row()));
}

}  // namespace lumora::browser
