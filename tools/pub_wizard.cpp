/*
 * A six-page wizard that gathers web album settings and publishes the given album entries on a
 * worker thread. The settings cover thumbnails and layout, JPEG quality and sharpening, captions
 * and folder, page name and texts, and colours and background. Page 1's columns, rows and frame
 * flag, and the caption choice taken at Present, come from an optional frame setup, which then
 * receives the column, row and frame changes. Publishing copies the entries and settings into a
 * TRun, and the worker reports progress and results there. A 50 ms timer on the GUI thread polls
 * the run, moves the progress bar and finishes it. Closing during a run only asks the worker to
 * stop, and the window closes once the run has ended.
 */
#include "tools/pub_wizard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>

#include "imaging/widgets/pg_file_dialogs.h"
#include "platform/color_dialog.h"
#include "platform/desktop.h"
#include "platform/message_box.h"
#include "tools/pub_wizard_texts.h"
#include "web/web_names.h"
#include "web/web_publisher.h"

namespace lumora::tools {

namespace {

// Must equal the number of pages added in the constructor; ShowPage clamps to it.
constexpr int kPageCount = 6;
constexpr int kHelpTopic = 560;
// At most this many failures are named in the message; the rest are only counted.
constexpr int kMaxListedFailures = 20;

// toStdString gives UTF-8, so the publisher and name checks receive UTF-8 text.
std::string Native(const QString& text) { return text.toStdString(); }

QSpinBox* NewSpin(QWidget* parent, const char* name, int low, int high, int step, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  spin->setSingleStep(step);
  spin->setValue(value);
  return spin;
}

// Columns and rows change by their arrows only, as the Frame Setup values they share do.
void ArrowsOnly(QSpinBox* spin) {
  // The spin box's inner line edit is found by type and made read-only. Typing is refused, while
  // the arrows still step the value.
  if (auto* edit = spin->findChild<QLineEdit*>()) edit->setReadOnly(true);
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption, bool on) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(on);
  return box;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text = {}) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QWidget* NewPage(QWidget* parent, const QString& intro, QVBoxLayout*& layout) {
  auto* page = new QWidget(parent);
  layout = new QVBoxLayout(page);
  auto* label = new QLabel(intro, page);
  // Plain text, so an intro is never read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout->addWidget(label);
  return page;
}

void ShowSwatch(QPushButton* button, const QColor& colour) {
  QPixmap swatch(16, 16);
  swatch.fill(colour);
  button->setIcon(QIcon(swatch));
}

// The alpha channel is dropped; only red, green and blue reach the publisher.
TColor ColorOf(const QColor& colour) { return RGBColor(colour.red(), colour.green(), colour.blue()); }

QString DefaultWebFolder() {
  QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // When the system has no Pictures location, the home folder is used instead.
  if (pictures.isEmpty()) pictures = QDir::homePath();
  return QDir(pictures).filePath(pub_texts::kDefaultFolderName);
}

}  // namespace

// Shared by the GUI thread and the worker. Entries and settings are filled before the thread
// starts, and the worker only reads them. stop, done and finished are atomics read across both
// threads. The report is written by the worker and read by the GUI thread only after finished is
// seen and the thread has been joined.
struct TfrmPubWizard::TRun {
  std::vector<album::TAlbumEntry> entries;
  web::TPublishSettings settings;
  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
  std::atomic<bool> finished{false};
  web::TPublishReport report;
  std::thread worker;
  // A run destroyed while still working asks the worker to stop and waits for it. So the worker
  // never outlives the run it points at.
  ~TRun() {
    stop = true;
    if (worker.joinable()) worker.join();
  }
};

TfrmPubWizard::TfrmPubWizard(const ui::TToolInputs& inputs) : QDialog(inputs.Owner, Qt::Tool), inputs_(inputs) {
  setObjectName(QStringLiteral("frmPubWizard"));
  setWindowTitle(pub_texts::kPubWizardTitle);
  Pages = new QStackedWidget(this);
  // The pages' positions 0 to 5 are the indexes that NextClick and RunFinished test.
  for (QWidget* page : {BuildPage1(), BuildPage2(), BuildPage3(), BuildPage4(), BuildPage5(), BuildPage6()})
    Pages->addWidget(page);

  auto* buttons = new QHBoxLayout;
  const auto button = [&](QPushButton*& b, const char* name, const QString& caption) {
    b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, Enter goes to Next, the one default button.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  };
  button(btnHelp, "btnHelp", pub_texts::kHelp);
  buttons->addStretch(1);
  button(btnBack, "btnBack", pub_texts::kBack);
  button(btnNext, "btnNext", pub_texts::kNext);
  button(btnClose, "btnClose", pub_texts::kClose);
  btnNext->setDefault(true);
  // Help is shown only when there is a browser link to show it.
  btnHelp->setVisible(inputs_.Browser != nullptr);
  connect(btnBack, &QPushButton::clicked, this, &TfrmPubWizard::BackClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmPubWizard::NextClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmPubWizard::close);
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    if (inputs_.Browser) inputs_.Browser->ShowHelpTopic(kHelpTopic);
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Pages, 1);
  layout->addLayout(buttons);
  poll_ = new QTimer(this);
  poll_->setInterval(50);
  connect(poll_, &QTimer::timeout, this, &TfrmPubWizard::PollRun);

  // AskFolder and AskBackgroundFile are members that can be replaced; here they default to Qt's
  // folder dialog and the picture open dialog.
  AskFolder = [](QWidget* parent, const QString& current) {
    return QFileDialog::getExistingDirectory(parent, pub_texts::kWebFolder, current);
  };
  AskBackgroundFile = [](QWidget* parent) {
    TPGOpenDialog dialog(parent);
    dialog.setNameFilters(QtNameFilters(Native(pub_texts::kBackgroundFilter)));
    const QString backgrounds = QCoreApplication::applicationDirPath() + QStringLiteral("/Backgrounds");
    // The dialog opens in the Backgrounds folder beside the program when that folder exists.
    if (QDir(backgrounds).exists()) dialog.setDirectory(backgrounds);
    // A cancelled dialog or an empty selection gives an empty string, which the browse handler
    // ignores.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };
  resize(520, 360);
}

// Defined here, where TRun is complete, so that run_ can delete it. Destroying the wizard mid-run
// stops and joins the worker.
TfrmPubWizard::~TfrmPubWizard() = default;

QWidget* TfrmPubWizard::BuildPage1() {
  QVBoxLayout* layout = nullptr;
  QWidget* page = NewPage(this, pub_texts::kPage1Intro, layout);
  auto* form = new QFormLayout;
  seThumbSize = NewSpin(page, "seThumbSize", 32, 256, 4, 96);
  seMaxSize = NewSpin(page, "seMaxSize", 40, 2000, 10, 2000);
  // At least one column and row (a page needs a cell) and no more than Frame Setup holds.
  seColumns = NewSpin(page, "seColumns", albums::kMinCells, albums::kMaxCells, 1, 3);
  seRows = NewSpin(page, "seRows", albums::kMinCells, albums::kMaxCells, 1, 2);
  ArrowsOnly(seColumns);
  ArrowsOnly(seRows);
  cbShowFrames = NewCheck(page, "cbShowFrames", pub_texts::kShowFrames, false);
  lblPageCount = new QLabel(page);
  lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
  form->addRow(pub_texts::kThumbnailSize, seThumbSize);
  form->addRow(pub_texts::kMaxSize, seMaxSize);
  form->addRow(pub_texts::kColumns, seColumns);
  form->addRow(pub_texts::kRows, seRows);
  form->addRow(cbShowFrames);
  form->addRow(lblPageCount);
  layout->addLayout(form);
  layout->addStretch(1);
  // Column, row and frame changes recount the pages and, while a setup is linked, are written to
  // it.
  for (QSpinBox* spin : {seColumns, seRows})
    connect(spin, &QSpinBox::valueChanged, this, &TfrmPubWizard::SharedValueChanged);
  connect(cbShowFrames, &QCheckBox::toggled, this, &TfrmPubWizard::SharedValueChanged);
  return page;
}

QWidget* TfrmPubWizard::BuildPage2() {
  QVBoxLayout* layout = nullptr;
  QWidget* page = NewPage(this, pub_texts::kPage2Intro, layout);
  const auto slider = [&](const char* name, const QString& caption, int low, int high, int value,
                          const QString& lowText, const QString& highText) {
    auto* s = new QSlider(Qt::Horizontal, page);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setValue(value);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(10);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(lowText, page));
    row->addWidget(s, 1);
    row->addWidget(new QLabel(highText, page));
    layout->addWidget(new QLabel(caption, page));
    layout->addLayout(row);
    return s;
  };
  tbQuality = slider("tbQuality", pub_texts::kImageQuality, 10, 100, 80, pub_texts::kLowest, pub_texts::kHighest);
  cbAutoSharpen = NewCheck(page, "cbAutoSharpen", pub_texts::kAutoSharpen, true);
  layout->addWidget(cbAutoSharpen);
  tbSharpen = slider("tbSharpen", pub_texts::kSharpeningAmount, 40, 80, 60, QStringLiteral("40"), QStringLiteral("80"));
  cbProgressive = NewCheck(page, "cbProgressive", pub_texts::kProgressiveDisplay, true);
  cbRemoveLocation = NewCheck(page, "cbRemoveLocation", pub_texts::kRemoveLocation, true);
  layout->addWidget(cbProgressive);
  layout->addWidget(cbRemoveLocation);
  layout->addStretch(1);
  // The sharpening slider is usable only while auto-sharpen is checked. Both start on.
  connect(cbAutoSharpen, &QCheckBox::toggled, tbSharpen, &QSlider::setEnabled);
  return page;
}

QWidget* TfrmPubWizard::BuildPage3() {
  QVBoxLayout* layout = nullptr;
  QWidget* page = NewPage(this, pub_texts::kPage3Intro, layout);
  auto* group = new QGroupBox(pub_texts::kCaptionOptions, page);
  group->setObjectName(QStringLiteral("rgCaptions"));
  auto* options = new QVBoxLayout(group);
  const QString captions[] = {pub_texts::kCaptionNone, pub_texts::kCaptionFilename, pub_texts::kCaptionCaption};
  for (int i = 0; i < 3; ++i) {
    rbCaptions[i] = new QRadioButton(captions[i], group);
    options->addWidget(rbCaptions[i]);
  }
  // No captions is the default until Present copies a setup's choice.
  rbCaptions[0]->setChecked(true);
  layout->addWidget(group);
  layout->addWidget(new QLabel(pub_texts::kWebFolder, page));
  auto* row = new QHBoxLayout;
  edFolder = NewEdit(page, "edFolder", DefaultWebFolder());
  auto* browse = new QPushButton(pub_texts::kBrowse, page);
  browse->setObjectName(QStringLiteral("btnFolder"));
  row->addWidget(edFolder, 1);
  row->addWidget(browse);
  layout->addLayout(row);
  layout->addStretch(1);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = AskFolder(this, edFolder->text());
    // The chosen folder is shown with the platform's separators.
    if (!chosen.isEmpty()) edFolder->setText(QDir::toNativeSeparators(chosen));
  });
  return page;
}

QWidget* TfrmPubWizard::BuildPage4() {
  QVBoxLayout* layout = nullptr;
  QWidget* page = NewPage(this, pub_texts::kPage4Intro, layout);
  auto* form = new QFormLayout;
  edPageName = NewEdit(page, "edPageName", pub_texts::kDefaultPageName);
  edTitle = NewEdit(page, "edTitle");
  edHeader = NewEdit(page, "edHeader");
  edFooter = NewEdit(page, "edFooter");
  form->addRow(pub_texts::kPageName, edPageName);
  form->addRow(pub_texts::kTitle, edTitle);
  form->addRow(pub_texts::kHeader, edHeader);
  form->addRow(pub_texts::kFooter, edFooter);
  layout->addLayout(form);
  layout->addStretch(1);
  return page;
}

QWidget* TfrmPubWizard::BuildPage5() {
  QVBoxLayout* layout = nullptr;
  QWidget* page = NewPage(this, pub_texts::kPage5Intro, layout);
  const auto colourButton = [&](QPushButton*& button, const char* name, const QString& caption, QColor& colour) {
    button = new QPushButton(caption, page);
    button->setObjectName(QString::fromLatin1(name));
    ShowSwatch(button, colour);
    layout->addWidget(button, 0, Qt::AlignLeft);
    // The lambda holds a reference to background_ or text_, members that live as long as the
    // window and its buttons.
    connect(button, &QPushButton::clicked, this, [this, &colour, button] { ChooseColor(colour, button); });
  };
  colourButton(btnBackColor, "btnBackColor", pub_texts::kBackgroundColor, background_);
  colourButton(btnTextColor, "btnTextColor", pub_texts::kTextColor, text_);
  cbBackgroundImage = NewCheck(page, "cbBackgroundImage", pub_texts::kUseBackgroundImage, false);
  layout->addWidget(cbBackgroundImage);
  auto* row = new QHBoxLayout;
  edBackgroundImage = NewEdit(page, "edBackgroundImage");
  auto* browse = new QPushButton(pub_texts::kBrowse, page);
  browse->setObjectName(QStringLiteral("btnBackgroundImage"));
  row->addWidget(edBackgroundImage, 1);
  row->addWidget(browse);
  layout->addLayout(row);
  layout->addStretch(1);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = AskBackgroundFile(this);
    if (!chosen.isEmpty()) edBackgroundImage->setText(chosen);
  });
  return page;
}

QWidget* TfrmPubWizard::BuildPage6() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* heading = new QLabel(pub_texts::kCongratulations, page);
  heading->setObjectName(QStringLiteral("lblCongratulations"));
  QFont font = heading->font();
  font.setPointSizeF(font.pointSizeF() * 1.6);
  font.setBold(true);
  heading->setFont(font);
  layout->addWidget(heading);
  auto* intro = new QLabel(pub_texts::kPage6Intro, page);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  cbDisplayResults = NewCheck(page, "cbDisplayResults", pub_texts::kDisplayResults, true);
  layout->addWidget(cbDisplayResults);
  layout->addStretch(1);
  auto* row = new QHBoxLayout;
  ProgressBar1 = new QProgressBar(page);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // A placeholder range; StartPublishing sets the real one from the entry count.
  ProgressBar1->setRange(0, 1);
  ProgressBar1->setValue(0);
  btnStop = new QPushButton(pub_texts::kStop, page);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  btnStop->setEnabled(false);
  row->addWidget(ProgressBar1, 1);
  row->addWidget(btnStop);
  layout->addLayout(row);
  connect(btnStop, &QPushButton::clicked, this, &TfrmPubWizard::StopPublishing);
  return page;
}

void TfrmPubWizard::Present(std::vector<album::TAlbumEntry> entries, albums::TFrameSetup* setup) {
  // During a run, Present only shows the window again. The new entries and setup are ignored.
  if (run_) return show();
  entries_ = std::move(entries);
  setup_ = nullptr;  // the copies below are not the user's changes
  if (setup) {
    seColumns->setValue(setup->Columns);
    seRows->setValue(setup->Rows);
    cbShowFrames->setChecked(setup->PrintFrames);
    // The caption option is clamped to 0–2, so an out-of-range value still checks one of the three
    // buttons.
    rbCaptions[std::clamp(int(setup->CaptionOption), 0, 2)]->setChecked(true);
  }
  // Linked only after the fields are loaded, so from here on only the user's changes reach the
  // setup.
  setup_ = setup;
  // Quality and sharpening go back to 80 and 60 on every Present, while the other fields keep
  // their last values.
  tbQuality->setValue(80);
  tbSharpen->setValue(60);
  ProgressBar1->setValue(0);
  ShowPage(0);
  ShowPageCount();
  show();
  raise();
  activateWindow();
}

int TfrmPubWizard::PageIndex() const { return Pages->currentIndex(); }

void TfrmPubWizard::ShowPage(int index) {
  // Every page change turns Back and Next on again. This includes the return after a run or after
  // the empty-album case.
  Pages->setCurrentIndex(std::clamp(index, 0, kPageCount - 1));
  btnBack->setEnabled(true);
  btnNext->setEnabled(true);
}

void TfrmPubWizard::ShowPageCount() {
  const int pages = web::PageCount(int(entries_.size()), seColumns->value(), seRows->value());
  // One page gets its own wording; any other count is the number followed by the pages text.
  lblPageCount->setText(pages == 1 ? pub_texts::kOnePage : QString::number(pages) + pub_texts::kPages);
}

void TfrmPubWizard::SharedValueChanged() {
  ShowPageCount();
  if (!setup_) return;
  setup_->Columns = seColumns->value();
  setup_->Rows = seRows->value();
  setup_->PrintFrames = cbShowFrames->isChecked();
}

void TfrmPubWizard::ChooseColor(QColor& colour, QPushButton* button) {
  // When the dialog gives no colour, the member and the swatch stay as they were.
  if (const std::optional<QColor> chosen = platform::AskColor(colour, this)) {
    colour = *chosen;
    ShowSwatch(button, colour);
  }
}

void TfrmPubWizard::ShowMessage(const QString& text) {
  (inputs_.Messages ? *inputs_.Messages : platform::MessageBoxes())
      .Show(this, platform::TMessageKind::Information, text);
}

bool TfrmPubWizard::EnsureFolder(const QString& message) {
  const QString folder = edFolder->text().trimmed();
  // mkpath also succeeds for a folder that already exists. An empty folder name always fails and
  // is reported.
  if (!folder.isEmpty() && QDir().mkpath(folder)) return true;
  ShowMessage(message);
  return false;
}

void TfrmPubWizard::BackClick() {
  // Back does nothing during a run and on the first page.
  if (!run_ && PageIndex() > 0) ShowPage(PageIndex() - 1);
}

void TfrmPubWizard::NextClick() {
  if (run_) return;
  const int page = PageIndex();
  if (page == 2) {
    // A missing folder is made and the page stays, so the user sees where the album goes.
    const QString folder = edFolder->text().trimmed();
    // An existing folder moves on at once.
    if (!folder.isEmpty() && QDir(folder).exists()) return ShowPage(3);
    // After a folder is created, the page stays. When creating fails, the message names the folder
    // and focus goes to the field.
    if (!EnsureFolder(pub_texts::kErrorCreatingFolder.arg(folder))) edFolder->setFocus();
    return;
  }
  // The page name is checked by the web naming rules before page 4 can be left.
  if (page == 3 && !web::IsValidPageName(Native(edPageName->text()))) {
    ShowMessage(pub_texts::kInvalidPageName);
    edPageName->setFocus();
    return;
  }
  // Pages 0 to 4 simply advance. Only Next on the last page publishes.
  if (page < kPageCount - 1) return ShowPage(page + 1);
  btnBack->setEnabled(false);
  btnNext->setEnabled(false);
  // An empty album is reported, ShowPage turns the buttons back on, and the wizard closes without
  // publishing.
  if (entries_.empty()) {
    ShowMessage(pub_texts::kEmptyAlbum);
    ShowPage(page);
    close();
    return;
  }
  // The folder is checked again at publish time. On failure, the wizard returns to the folder
  // page.
  if (!EnsureFolder(pub_texts::kCannotCreate + edFolder->text().trimmed())) {
    ShowPage(2);
    edFolder->setFocus();
    return;
  }
  StartPublishing();
}

web::TPublishSettings TfrmPubWizard::Settings() const {
  web::TPublishSettings s;
  s.ThumbnailSize = seThumbSize->value();
  s.MaxSize = seMaxSize->value();
  s.JPEG.Quality = tbQuality->value();
  s.JPEG.Progressive = cbProgressive->isChecked();
  s.JPEG.Sharpen = cbAutoSharpen->isChecked();
  s.JPEG.SharpenAmount = tbSharpen->value();
  for (int i = 0; i < 3; ++i)
    if (rbCaptions[i]->isChecked()) s.Captions = web::TCaptionOption(i);
  s.Folder = Native(edFolder->text().trimmed());
  s.PageName = Native(edPageName->text().trimmed());
  s.Style.Title = Native(edTitle->text());
  s.Style.Header = Native(edHeader->text());
  s.Style.Footer = Native(edFooter->text());
  s.Style.Background = ColorOf(background_);
  s.Style.Text = ColorOf(text_);
  s.Style.ShowFrames = cbShowFrames->isChecked();
  s.Style.Columns = seColumns->value();
  s.Style.Rows = seRows->value();
  // Without the check, BackgroundFile keeps its default value from TPublishSettings.
  if (cbBackgroundImage->isChecked()) s.BackgroundFile = Native(edBackgroundImage->text().trimmed());
  s.RemoveLocation = cbRemoveLocation->isChecked();
  return s;
}

void TfrmPubWizard::StartPublishing() {
  run_ = std::make_unique<TRun>();
  // Copies, so the worker never touches the window's own entries or widgets.
  run_->entries = entries_;
  run_->settings = Settings();
  ProgressBar1->setRange(0, int(entries_.size()));
  ProgressBar1->setValue(0);
  btnStop->setEnabled(true);
  // The worker holds a raw pointer. It stays valid because RunFinished and ~TRun join the thread
  // before the run is freed.
  TRun* run = run_.get();
  run->worker = std::thread([run] {
    web::TPublishHooks hooks;
    // Only the finished count is kept; the total is already in the progress bar's range.
    hooks.Progress = [run](int done, int) { run->done = done; };
    hooks.Cancelled = [run] { return run->stop.load(); };
    run->report = web::Publish(run->entries, run->settings, hooks);
    run->finished = true;
  });
  poll_->start();
}

void TfrmPubWizard::StopPublishing() {
  // Only a request: the worker sees it through the Cancelled hook.
  if (run_) run_->stop = true;
}

void TfrmPubWizard::PollRun() {
  // A timer tick with no run stops the timer.
  if (!run_) return poll_->stop();
  ProgressBar1->setValue(run_->done);
  if (run_->finished) RunFinished();
}

void TfrmPubWizard::RunFinished() {
  poll_->stop();
  // Joining before the report is read makes the worker's writes visible here. finished is the
  // worker's last step, so the join returns promptly.
  run_->worker.join();
  const web::TPublishReport report = std::move(run_->report);
  const bool stopped = run_->stop;
  // run_ is cleared before the buttons and close are handled, so they see an idle wizard.
  run_.reset();
  ProgressBar1->setValue(0);
  btnStop->setEnabled(false);
  ShowPage(PageIndex());
  if (!report.Failures.empty()) {
    // With 25 failures, 20 are listed, then the more-failures text with 5.
    QString text = pub_texts::kPublishFailures.arg(report.Failures.size());
    const int listed = std::min<int>(int(report.Failures.size()), kMaxListedFailures);
    for (int i = 0; i < listed; ++i) text += QLatin1Char('\n') + QString::fromStdString(report.Failures[size_t(i)]);
    if (int(report.Failures.size()) > listed)
      text += QLatin1Char('\n') + pub_texts::kMoreFailures.arg(report.Failures.size() - listed);
    // When the run ends because of a close, the failure message is skipped.
    if (!closeAfterRun_) ShowMessage(text);
  }
  // The first page opens only when the run was not stopped, the box is checked, and the publisher
  // named a first page.
  if (!stopped && cbDisplayResults->isChecked() && !report.FirstPage.empty())
    platform::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(report.FirstPage)));
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

void TfrmPubWizard::closeEvent(QCloseEvent* event) {
  // Closing while publishing stops after the entry being written; the window closes then.
  if (run_) {
    // RunFinished closes the window once the worker has stopped.
    closeAfterRun_ = true;
    StopPublishing();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape follows the same rule as closing: during a run it only stops the run, and the wizard
// closes afterwards.
void TfrmPubWizard::reject() {
  if (run_) {
    closeAfterRun_ = true;
    StopPublishing();
    return;
  }
  QDialog::reject();
}

}  // namespace lumora::tools
