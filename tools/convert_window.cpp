/*
 * A converter tool window: one picture loaded into the left viewer is converted on request and the
 * result shown in the right one, while several dropped files are converted together on a worker
 * thread. The chosen format, the options menu and the quality and GIF controls become a conversion
 * request. A batch is shared with its worker only through TBatch's atomics; a 100 ms timer polls
 * them and finishes the batch on the GUI thread. Viewers and status panels are placed by hand on
 * every resize of the body or status bar, not by a layout.
 */
#include "tools/convert_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

#include "convert/batch_convert.h"
#include "convert/convert_file.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/preferences.h"
#include "platform/settings.h"
#include "platform/wait_cursor.h"
#include "tools/convert_rules.h"
#include "tools/convert_texts.h"
#include "tools/file_prop_window.h"
#include "tools/gif_trans_window.h"
#include "ui/command_table.h"

namespace lumora::tools {
namespace {

constexpr int kToolBarHeight = 34;
constexpr int kStatusHeight = 20;

// Paths cross into the convert and imaging code as std::string in the local file-name encoding;
// FromLocal reverses it for display.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromLocal(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QLabel* NewPanel(QWidget* parent) {
  auto* panel = new QLabel(parent);
  // Plain text, so a file name is never read as rich-text markup.
  panel->setTextFormat(Qt::PlainText);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  return panel;
}

TPGImage* NewViewer(QWidget* parent, const char* name) {
  auto* viewer = new TPGImage(parent);
  viewer->setObjectName(QString::fromLatin1(name));
  viewer->SetCenter(true);
  viewer->SetStretch(sAlwaysKAR);
  viewer->SetSaveColorResWarningAction(pgwaIgnore);
  viewer->SetReadWarningAction(pgwaIgnore);
  // A custom menu policy makes right clicks emit customContextMenuRequested, which BuildPopups
  // connects to the left and right popups.
  viewer->setContextMenuPolicy(Qt::CustomContextMenu);
  return viewer;
}

}  // namespace

// Several dropped files converted in turn on a worker thread.
struct TfrmConvert::TBatch {
  // Filled on the GUI thread before the worker starts; after that the worker reads it and the GUI
  // only reads it.
  std::vector<convert::TBatchItem> items;
  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
  std::atomic<bool> finished{false};
  // Written by the worker before it sets finished; the GUI reads it only after seeing finished
  // true.
  convert::TBatchResult result;
  std::thread worker;
  // Destroying a batch mid-run asks the worker to stop and waits for it, so the worker never
  // outlives the items and counters it points at.
  ~TBatch() {
    stop = true;
    if (worker.joinable()) worker.join();
  }
};

TfrmConvert::TfrmConvert(const ui::TToolInputs& inputs)
    : QWidget(inputs.Owner, Qt::Tool), messages_(inputs.Messages), browser_(inputs.Browser) {
  setObjectName(QStringLiteral("frmConvert"));
  setWindowTitle(ConverterTitle(false, true));
  setAcceptDrops(true);
  auto* toolBar = new QWidget(this);
  toolBar->setObjectName(QStringLiteral("ToolBar1"));
  toolBar->setFixedHeight(kToolBarHeight);
  BuildToolBar(toolBar);
  body_ = new QWidget(this);
  body_->installEventFilter(this);
  left_ = NewViewer(body_, "PGImage1");
  right_ = NewViewer(body_, "PGImage2");
  status_ = new QWidget(this);
  status_->setObjectName(QStringLiteral("StatusBar1"));
  status_->setFixedHeight(kStatusHeight);
  status_->installEventFilter(this);
  // Two status panels: the source with its size, and the target or the batch summary; the gauge
  // and Stop button take the second panel's place during a batch.
  panels_[0] = NewPanel(status_);
  panels_[1] = NewPanel(status_);
  gauge_ = new QProgressBar(status_);
  gauge_->setObjectName(QStringLiteral("Gauge"));
  gauge_->hide();
  stop_ = new QPushButton(texts::kStop, status_);
  stop_->setObjectName(QStringLiteral("StopButton"));
  stop_->hide();
  connect(stop_, &QPushButton::clicked, this, &TfrmConvert::StopConverting);
  poll_ = new QTimer(this);
  poll_->setInterval(100);
  connect(poll_, &QTimer::timeout, this, &TfrmConvert::PollBatch);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(body_, 1);
  layout->addWidget(status_);
  BuildPopups();
  // Index 0 is BMP, so both the JPEG and GIF option bars start hidden.
  FormatChosen(0);
  resize(640, 360);
}

TfrmConvert::~TfrmConvert() = default;

void TfrmConvert::BuildToolBar(QWidget* bar) {
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);
  convertButton_ = new QToolButton(bar);
  convertButton_->setObjectName(QStringLiteral("ConvertButton"));
  convertButton_->setText(texts::kConvertNow);
  connect(convertButton_, &QToolButton::clicked, this, [this] { ConvertNow(); });
  formats_ = new QComboBox(bar);
  formats_->setObjectName(QStringLiteral("FormatList"));
  formats_->addItems(texts::kConvertFormats);
  connect(formats_, &QComboBox::currentIndexChanged, this, &TfrmConvert::FormatChosen);
  auto* options = new QToolButton(bar);
  options->setObjectName(QStringLiteral("OptionsButton"));
  options->setText(texts::kConvertOptions);
  options->setPopupMode(QToolButton::InstantPopup);
  optionsMenu_ = new QMenu(options);
  options->setMenu(optionsMenu_);

  jpegBar_ = new QWidget(bar);
  jpegBar_->setObjectName(QStringLiteral("JpegBar"));
  jpegBar_->setToolTip(texts::kJpegQualityHint);
  auto* jpegRow = new QHBoxLayout(jpegBar_);
  jpegRow->setContentsMargins(0, 0, 0, 0);
  quality_ = new QSlider(Qt::Horizontal, jpegBar_);
  quality_->setObjectName(QStringLiteral("QualityBar"));
  quality_->setRange(10, 100);
  quality_->setValue(100);
  quality_->setMinimumWidth(120);
  quality_->setToolTip(texts::kJpegQualityHint);
  qualityValue_ = new QLabel(QString::number(quality_->value()), jpegBar_);
  qualityValue_->setObjectName(QStringLiteral("QualityValue"));
  // Wide enough for "100 ", so the row does not shift as the number changes from two to three
  // digits.
  qualityValue_->setMinimumWidth(qualityValue_->fontMetrics().horizontalAdvance(QStringLiteral("100 ")));
  connect(quality_, &QSlider::valueChanged, qualityValue_, qOverload<int>(&QLabel::setNum));
  jpegRow->addWidget(new QLabel(texts::kJpegSize, jpegBar_));
  jpegRow->addWidget(quality_);
  jpegRow->addWidget(new QLabel(texts::kJpegQuality, jpegBar_));
  jpegRow->addWidget(qualityValue_);

  gifBar_ = new QWidget(bar);
  gifBar_->setObjectName(QStringLiteral("GifBar"));
  auto* gifRow = new QHBoxLayout(gifBar_);
  gifRow->setContentsMargins(0, 0, 0, 0);
  interlaced_ = new QCheckBox(texts::kInterlaced, gifBar_);
  interlaced_->setObjectName(QStringLiteral("Interlaced"));
  transparent_ = new QCheckBox(texts::kTransparent, gifBar_);
  transparent_->setObjectName(QStringLiteral("Transparent"));
  gifRow->addWidget(interlaced_);
  gifRow->addWidget(transparent_);

  row->addWidget(convertButton_);
  row->addWidget(formats_);
  row->addWidget(options);
  row->addWidget(jpegBar_);
  row->addWidget(gifBar_);
  row->addStretch(1);
}

void TfrmConvert::BuildPopups() {
  leftPopup_ = new QMenu(this);
  rightPopup_ = new QMenu(this);
  using TRow = ui::TCommand<TfrmConvert>;
  static const TRow kCommands[] = {
      {"Options", "MaintainOriginalSize1", "Maintain Original Size", nullptr, {}, ui::kAlways, ui::kCheckable},
      {"Options", "AutoSharpen1", "Auto Sharpen when Resizing", nullptr, {}, ui::kAlways, ui::kCheckable},
      {"Options", "SizeToFit1", "Size To Fit", nullptr, {}, ui::kAlways, ui::kCheckable},
      {"LeftPopup", "ImageProperties1", "Image Properties",
       +[](TfrmConvert& w) {
         // Guarded because the left viewer may be empty after a failed load even though source_ is
         // set.
         if (!w.left_->IsEmpty()) w.ShowProperties(w.source_);
       }},
      {"LeftPopup", "CurrentDisplaySize1", "Current Display Size", &TfrmConvert::ShowDisplaySize},
      {"RightPopup", "ImageProperties2", "Image Properties", +[](TfrmConvert& w) { w.ShowProperties(w.target_); }},
      {"RightPopup", "DeleteConvertedFile1", "Delete Converted File", &TfrmConvert::DeleteConvertedFile},
  };
  ui::TCommandPlaces places;
  places.Menus = {{QStringLiteral("Options"), optionsMenu_},
                  {QStringLiteral("LeftPopup"), leftPopup_},
                  {QStringLiteral("RightPopup"), rightPopup_}};
  ui::BuildCommands(*this, kCommands, places);
  // The options act on their toggling, which carries the new state.
  for (const char* name : {"MaintainOriginalSize1", "AutoSharpen1", "SizeToFit1"}) {
    QAction* option = Option(name);
    option->setEnabled(true);
    option->setChecked(true);
  }
  Option("MaintainOriginalSize1")->setToolTip(texts::kMaintainOriginalSizeHint);
  connect(Option("MaintainOriginalSize1"), &QAction::toggled, this, &TfrmConvert::MaintainToggled);
  connect(Option("SizeToFit1"), &QAction::toggled, this, &TfrmConvert::SizeToFitToggled);
  connect(left_, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { leftPopup_->popup(left_->mapToGlobal(at)); });
  connect(right_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    // Both right-popup items are enabled only while a converted picture is shown.
    for (QAction* item : rightPopup_->actions()) item->setEnabled(!right_->IsEmpty());
    rightPopup_->popup(right_->mapToGlobal(at));
  });
}

QAction* TfrmConvert::Option(const char* objectName) const {
  // Looks the action up by the object name given in the command table; a name missing from the
  // table gives null.
  return findChild<QAction*>(QString::fromLatin1(objectName));
}

QString TfrmConvert::PanelText(int index) const { return panels_[index]->text(); }

void TfrmConvert::Present(const ui::TToolInputs& inputs) {
  // Null inputs keep the message boxes and browser from an earlier call.
  if (inputs.Messages) messages_ = inputs.Messages;
  if (inputs.Browser) browser_ = inputs.Browser;
  // Zero or several selected files only show a hint; exactly one is loaded.
  if (inputs.SelectedFiles.size() != 1) {
    platform::TMessageBoxes& boxes = messages_ ? *messages_ : platform::MessageBoxes();
    boxes.Show(inputs.Owner, platform::TMessageKind::Information, texts::kClickOnImageFirst);
    return;
  }
  source_ = inputs.SelectedFiles.front();
  // A hidden window is loaded by showEvent, so the file is not read twice.
  if (isVisible()) SetSource(source_);
  else show();  // showing loads it
  raise();
  activateWindow();
}

void TfrmConvert::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!source_.isEmpty()) SetSource(source_);
}

void TfrmConvert::closeEvent(QCloseEvent* event) {
  // Only asks a running batch to stop; the poll timer still finishes it later.
  StopConverting();
  QWidget::closeEvent(event);
}

bool TfrmConvert::eventFilter(QObject* watched, QEvent* event) {
  // Both filters go to this method, since the viewers and panels have no layout of their own.
  if (event->type() == QEvent::Resize && (watched == body_ || watched == status_)) PlaceViewers();
  return QWidget::eventFilter(watched, event);
}

void TfrmConvert::PlaceViewers() {
  const TConverterLayout layout = ConverterLayout(width());
  const int height = body_->height();
  left_->setGeometry(0, 0, layout.leftWidth, height);
  right_->setGeometry(layout.rightLeft, 0, layout.rightWidth, height);
  const int statusHeight = status_->height();
  panels_[0]->setGeometry(0, 0, layout.firstPanelWidth, statusHeight);
  // Width 640 with a 640-wide status bar: panel two starts at 319 and is 321 wide; Stop gets at
  // most a third of that (107) and sits at the right end, the gauge filling the rest.
  const int second = layout.firstPanelWidth + 2;
  const int rest = std::max(0, status_->width() - second);
  panels_[1]->setGeometry(second, 0, rest, statusHeight);
  const int stopWidth = std::min(rest / 3, stop_->sizeHint().width());
  gauge_->setGeometry(second, 0, rest - stopWidth, statusHeight);
  stop_->setGeometry(second + rest - stopWidth, 0, stopWidth, statusHeight);
}

void TfrmConvert::FormatChosen(int index) {
  jpegBar_->setVisible(index == kJpegFormatIndex);
  gifBar_->setVisible(index == kGifFormatIndex);
}

void TfrmConvert::MaintainToggled(bool on) {
  titleSwitched_ = true;
  setWindowTitle(ConverterTitle(true, on));
  // Turning "Maintain Original Size" off forces "Size To Fit" on; the stretch is then applied
  // directly, since checking an already checked action emits no toggled signal.
  if (!on) Option("SizeToFit1")->setChecked(true);
  SizeToFitToggled(Option("SizeToFit1")->isChecked());
}

void TfrmConvert::SizeToFitToggled(bool on) {
  // Size To Fit keeps the aspect ratio while stretching; off, pictures are never stretched.
  left_->SetStretch(on ? sAlwaysKAR : sNeverKAR);
  right_->SetStretch(on ? sAlwaysKAR : sNeverKAR);
}

void TfrmConvert::SetSource(const QString& path) {
  source_ = path;
  // Cleared first so the right viewer never shows a conversion of the previous source.
  ClearTarget();
  panels_[0]->setText(SizedPathText(path, QFileInfo(path).size()));
  try {
    platform::WaitCursor wait;
    left_->LoadFromFile(Local(path));
  } catch (const std::exception& e) {
    // A failed load leaves the left viewer empty, which disables Convert Now below.
    left_->TakePixelGraphic(nullptr);
    platform::TMessageBoxes& boxes = messages_ ? *messages_ : platform::MessageBoxes();
    boxes.Show(this, platform::TMessageKind::Error, QString::fromLocal8Bit(e.what()));
  }
  convertButton_->setEnabled(!left_->IsEmpty());
}

void TfrmConvert::ClearTarget() {
  target_.clear();
  right_->TakePixelGraphic(nullptr);
  panels_[1]->clear();
}

void TfrmConvert::ShowTarget(const QString& path) {
  target_ = path;
  panels_[1]->setText(SizedPathText(path, QFileInfo(path).size()));
  try {
    right_->LoadFromFile(Local(path));
  } catch (const std::exception&) {
    // The converted file exists even when it cannot be shown, so target_ stays set and can still
    // be deleted.
    right_->TakePixelGraphic(nullptr);  // written, but not readable here (a format without a reader)
  }
}

bool TfrmConvert::ConvertNow() {
  // Refused while a batch runs or nothing is loaded; the return value reports whether a file was
  // written.
  if (left_->IsEmpty() || source_.isEmpty() || batch_) return false;
  platform::TMessageBoxes& boxes = messages_ ? *messages_ : platform::MessageBoxes();
  const std::string extension = FormatExtension(formats_->currentIndex()).toStdString();
  const convert::TTargetChoice target = convert::ChooseTarget(
      convert::ConvertedPath(Local(source_), extension), convert::PathExists,
      [&](const std::string& path) { return boxes.AskYesNo(this, texts::kOverwrite.arg(FromLocal(path))); });
  convert::TConvertRequest request;
  request.target = target.path;
  request.replaceTarget = target.replace;
  request.conversion.Extension = extension;
  request.conversion.MaintainOriginalSize = Option("MaintainOriginalSize1")->isChecked();
  request.conversion.AutoSharpen = Option("AutoSharpen1")->isChecked();
  // The new size is the picture as currently displayed, at least 1×1.
  request.conversion.Width = std::max(1, left_->PicBoxRect().width());
  request.conversion.Height = std::max(1, left_->PicBoxRect().height());
  request.conversion.JPEGQuality = quality_->value();
  request.conversion.GIFInterlaced = interlaced_->isChecked();
  if (transparent_->isChecked()) {
    // Runs during the conversion with the colour-reduced picture and returns the colour the user
    // picks in a modal selector.
    request.chooseTransparent = [this](const TPixelGraphic& reduced) {
      ui::TToolInputs inputs;
      inputs.Owner = this;
      TfrmGIFTrans selector(inputs);
      return selector.ChooseColor(reduced);
    };
  }
  try {
    platform::WaitCursor wait;
    convert::ConvertPicture(*left_->PixelGraphic(), request);
  } catch (const std::exception& e) {
    boxes.Show(this, platform::TMessageKind::Error, QString::fromLocal8Bit(e.what()));
    return false;
  }
  ShowTarget(FromLocal(target.path));
  if (browser_) browser_->RelistFolder();
  return true;
}

void TfrmConvert::ConvertFiles(const QStringList& paths) {
  if (batch_ || paths.isEmpty()) return;
  const std::string extension = FormatExtension(formats_->currentIndex()).toStdString();
  batch_ = std::make_unique<TBatch>();
  for (const QString& path : paths) {
    const std::string source = Local(path);
    const convert::TTargetChoice target = convert::ChooseTarget(
        convert::ConvertedPath(source, extension), convert::PathExists, [](const std::string&) { return false; });
    batch_->items.push_back({source, target.path});
  }
  convert::TBatchOptions options;
  options.conversion.Extension = extension;
  options.conversion.AutoSharpen = Option("AutoSharpen1")->isChecked();
  options.conversion.JPEGQuality = quality_->value();
  options.conversion.GIFInterlaced = interlaced_->isChecked();
  // With "Maintain Original Size" off, each file is fitted to the left viewer's client area.
  if (!Option("MaintainOriginalSize1")->isChecked()) {
    options.fitWidth = std::max(1, left_->ClientSize().width());
    options.fitHeight = std::max(1, left_->ClientSize().height());
  }
  options.upright = platform::ShowPicturesUpright();  // as the left viewer shows pictures
  // The worker counts progress and watches for Stop through these pointers into batch_, which
  // stays alive until the worker is joined.
  options.stop = &batch_->stop;
  options.done = &batch_->done;
  convertButton_->setEnabled(false);
  panels_[1]->hide();
  gauge_->setRange(0, int(batch_->items.size()));
  gauge_->setValue(0);
  gauge_->setFormat(texts::kConvertingFiles.arg(1).arg(batch_->items.size()));
  gauge_->show();
  stop_->show();
  PlaceViewers();
  TBatch* batch = batch_.get();
  // The options are copied into the thread; batch is a raw pointer, valid because BatchFinished or
  // TBatch's destructor joins before the batch is freed.
  batch->worker = std::thread([batch, options] {
    batch->result = convert::ConvertBatch(batch->items, options);
    batch->finished = true;
  });
  poll_->start();
}

void TfrmConvert::StopConverting() {
  if (batch_) batch_->stop = true;
}

void TfrmConvert::PollBatch() {
  if (!batch_) return;
  const int done = batch_->done;
  const int count = int(batch_->items.size());
  gauge_->setValue(done);
  // The gauge shows the file in progress: with 3 files and 2 done it reads "Converting 3 of 3",
  // and with all 3 done it stays at 3 rather than 4.
  gauge_->setFormat(texts::kConvertingFiles.arg(std::min(done + 1, count)).arg(count));
  if (batch_->finished) BatchFinished();
}

void TfrmConvert::BatchFinished() {
  poll_->stop();
  // The worker has set finished, so the join returns at once; it must happen before the batch is
  // moved out and freed.
  batch_->worker.join();
  std::unique_ptr<TBatch> batch = std::move(batch_);
  gauge_->hide();
  stop_->hide();
  panels_[1]->show();
  convertButton_->setEnabled(!left_->IsEmpty());
  QStringList failures;
  QString last;
  for (size_t i = 0; i < batch->items.size(); ++i) {
    // One entry per item: an empty string means converted, so the last successful target ends up
    // in the right viewer.
    const std::string& failure = batch->result.failures[i];
    if (failure.empty()) last = FromLocal(batch->items[i].target);
    else failures << FromLocal(batch->items[i].source) + QStringLiteral(": ") + QString::fromLocal8Bit(failure.c_str());
  }
  if (!last.isEmpty()) ShowTarget(last);
  panels_[1]->setText(texts::kConvertedFiles.arg(batch->result.converted).arg(batch->items.size()));
  if (browser_) browser_->RelistFolder();
  if (!failures.isEmpty()) {
    platform::TMessageBoxes& boxes = messages_ ? *messages_ : platform::MessageBoxes();
    boxes.Show(this, platform::TMessageKind::Warning,
               texts::kConvertFailures.arg(failures.size()).arg(failures.join('\n')));
  }
}

void TfrmConvert::DeleteConvertedFile() {
  if (target_.isEmpty()) return;
  platform::TMessageBoxes& boxes = messages_ ? *messages_ : platform::MessageBoxes();
  // Confirmation is on unless "Confirm Deletions" has been set to something other than "1";
  // "Deletions" equal to 1 deletes permanently instead of using the recycle bin.
  const bool confirm = platform::ReadSetting(QStringLiteral("Confirm Deletions"), QStringLiteral("1")) == "1";
  if (confirm && !boxes.AskYesNo(this, texts::kDeleteFile.arg(target_))) return;
  const bool permanently = platform::ReadIntSetting(QStringLiteral("Deletions"), 0) == 1;
  std::string failure;
  {
    platform::WaitCursor wait;
    failure = convert::DeleteConvertedFile(Local(target_), permanently);
  }
  if (!failure.empty()) {
    boxes.Show(this, platform::TMessageKind::Error,
               permanently ? texts::kErrorDeleting.arg(target_, QString::fromLocal8Bit(failure.c_str()))
                           : texts::kErrorMovingToTrash.arg(target_));
    return;
  }
  ClearTarget();
  if (browser_) browser_->RelistFolder();
}

void TfrmConvert::ShowProperties(const QString& path) {
  if (path.isEmpty()) return;
  ui::TToolInputs inputs;
  inputs.Messages = messages_;
  inputs.Owner = this;
  TfrmFileProp properties(inputs);
  properties.ShowProperties(path);
  // Modal; the properties dialog lives only for this call.
  properties.exec();
}

void TfrmConvert::ShowDisplaySize() {
  platform::TMessageBoxes& boxes = messages_ ? *messages_ : platform::MessageBoxes();
  boxes.Show(this, platform::TMessageKind::Information,
             DisplaySizeText(left_->PicBoxRect().width(), left_->PicBoxRect().height()));
}

void TfrmConvert::dragEnterEvent(QDragEnterEvent* event) {
  // Drops are refused during a batch; the file types are checked only in dropEvent.
  if (!batch_ && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmConvert::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  if (paths.isEmpty() || batch_) return;
  event->acceptProposedAction();
  QStringList images;
  for (const QString& path : paths) {
    // Each rejected path gets its own error box, so a drop of many unsupported files shows many
    // boxes.
    if (IsDroppableImageName(path) && QFileInfo(path).isFile()) {
      images << path;
    } else {
      platform::TMessageBoxes& boxes = messages_ ? *messages_ : platform::MessageBoxes();
      boxes.Show(this, platform::TMessageKind::Error, texts::kCantConvert.arg(path));
    }
  }
  // A single dropped image is loaded into the left viewer; otherwise the images are
  // batch-converted, so two drops with one valid image still run a one-item batch.
  if (paths.size() == 1 && images.size() == 1) SetSource(images.front());
  else if (!images.isEmpty()) ConvertFiles(images);
}

}  // namespace lumora::tools
