/*
 * Provides non-native open and save dialogs with a side column that shows a preview and text
 * details for the current file. Each selection change clears the side column and restarts a 150 ms
 * single-shot timer. When the timer fires, file details are read, and a TPreviewWorker thread
 * loads and reduces the picture. Progress and the finished picture come back to the GUI thread as
 * queued calls tagged with a generation number, and a result from an older generation is dropped.
 * The save dialog also keeps the chosen filter's extension and renames the edited name when the
 * file type changes.
 */
#include "imaging/widgets/pg_file_dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

#include "imaging/processing/preview_reduction.h"
#include "imaging/processing/upright_load.h"
#include "imaging/view/file_dialog_names.h"
#include "imaging/view/view_layout.h"
#include "imaging/widgets/pg_draw.h"
#include "imaging/widgets/screen_info.h"
#include "platform/preferences.h"

namespace lumora {

// Each entry parsed from the bar-separated filter becomes one Qt name filter string, in order.
QStringList QtNameFilters(const std::string& barFilter) {
  QStringList filters;
  for (const TDialogFilterEntry& e : ParseDialogFilter(barFilter)) filters << QString::fromStdString(NameFilterText(e));
  return filters;
}

// ---- The preview worker ----

struct TPreviewJob {
  // The job is held by value in the worker, so the thread works from its own snapshot of the
  // dialog's settings.
  std::string Path;
  int PaneWidth = 0, PaneHeight = 0;
  TStretchMode StretchMode = smPrecise;
  TPaletteIdent Palette24 = pOptimized252Sys16, Palette8 = pOptimized252Sys16;
  int ScreenDepth = 24;
  bool Upright = true;
};

// The thread starts in the constructor. The destructor raises the stop flag and joins, so
// destroying a worker blocks until Run has returned.
class TPreviewWorker {
 public:
  using ProgressFn = std::function<void(int phase, int percent)>;
  using DeliverFn = std::function<void(std::unique_ptr<TPixelGraphic>)>;
  TPreviewWorker(TPreviewJob job, ProgressFn progress, DeliverFn deliver)
      : job_(std::move(job)), progress_(std::move(progress)), deliver_(std::move(deliver)) {
    // Started in the constructor body, when every member including both atomics has been
    // initialized.
    thread_ = std::thread([this] { Run(); });
  }
  ~TPreviewWorker() {
    // The progress hook turns this flag into an abort, so the join does not wait for a full load
    // or reduction.
    stopped_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Finished() const { return finished_; }

 private:
  void Attach(TPixelGraphic& image) {
    // Runs on the worker thread: it reports the rate-limited percent with the current phase and
    // asks the picture code to abort once stopping was requested.
    image.OnProgress = [this](TPixelGraphic&, int step, int max, bool& abort) {
      const int percent = ProgressPercent(step, max);
      if (limiter_.ShouldReport(percent, SteadyMilliseconds()) && progress_) progress_(phase_, percent);
      if (stopped_) abort = true;
    };
  }

  void Run() {
    try {
      auto image = std::make_unique<TPixelGraphic>();
      image->ReadWarningAction = pgwaIgnore;
      image->PreviewLoad = true;
      Attach(*image);
      LoadPicture(*image, job_.Path, {.Upright = job_.Upright});
      // A load aborted by stopping delivers nothing.
      if (stopped_) return Finish();
      const TPreviewSize fit = PreviewFitSize(image->Width(), image->Height(), job_.PaneWidth, job_.PaneHeight);
      TPreviewReduction reduction;
      // FitWidth is set only when the picture must be resized, so a non-zero FitWidth later means
      // resampling.
      if (fit.Width != image->Width() || fit.Height != image->Height()) {
        reduction.FitWidth = fit.Width;
        reduction.FitHeight = fit.Height;
      }
      reduction.Reduce = job_.ScreenDepth <= 8;
      // Screens below 8 bits get a fixed 4-bit palette. Otherwise an 8-bit palette is chosen, and
      // the 24-bit setting is used when the picture is resampled or has 24 bits: for example, an
      // 8-bit picture that must be fitted uses Palette24.
      if (job_.ScreenDepth < 8) {
        reduction.Conversion = FixedPaletteConversion(4, pSys16);
      } else {
        const bool trueColor = reduction.FitWidth > 0 || image->BitCount() == 24;
        reduction.Conversion = RequestedPaletteConversion(8, trueColor ? job_.Palette24 : job_.Palette8);
      }
      reduction.Conversion.StretchMode = job_.StretchMode;
      // phase_ is 1 while loading. It is raised here and again by OnFitted, so the clock can show
      // which step is running.
      if (reduction.FitWidth > 0 || reduction.Reduce) {
        ++phase_;
        TPreviewHooks hooks;
        hooks.OnProgress = image->OnProgress;
        hooks.OnFitted = [this] { ++phase_; };
        hooks.Stopped = [this] { return bool(stopped_); };
        image = ReducePreview(*image, reduction, hooks);
      }
      if (image && !stopped_) {
        // The hook captures this worker, which is destroyed after delivery while the picture lives
        // on, so it is removed first.
        image->OnProgress = nullptr;
        // deliver_ runs on the worker thread; the dialog's callback only posts the picture on.
        deliver_(std::move(image));
      }
    } catch (...) {
      // The pane stays empty.
    }
    // Finish also runs after an exception or an abort, so Finished becomes true whether or not a
    // picture was delivered; WaitForPreview relies on this.
    Finish();
  }
  void Finish() { finished_ = true; }

  TPreviewJob job_;
  ProgressFn progress_;
  DeliverFn deliver_;
  TPreviewProgressLimiter limiter_;
  int phase_ = 1;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// ---- The panes ----

class TPreviewPane : public QWidget {
 public:
  explicit TPreviewPane(TPGFileDialogBase& dialog) : QWidget(&dialog), dialog_(dialog) {
    setMinimumSize(140, 130);
  }

 protected:
  // Paints a two-pixel sunken frame and then either the preview, scaled to fit and centred, or the
  // progress clock while the worker runs.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Button));
    // A sunken frame two pixels wide.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Shadow));
    p.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
    p.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // The inner area leaves out the 2-pixel frame on each side, which matches the 4 pixels that
    // PreviewInnerSize subtracts.
    const QRect inner = r.adjusted(2, 2, -2, -2);
    if (const TPixelGraphic* preview = dialog_.Preview()) {
      const TPreviewSize s = PreviewFitSize(preview->Width(), preview->Height(), inner.width(), inner.height());
      // Centring example: an inner width of 136 and a fitted width of 100 start the picture 18
      // pixels in.
      const QRect target(inner.left() + (inner.width() - s.Width) / 2, inner.top() + (inner.height() - s.Height) / 2,
                         s.Width, s.Height);
      DrawPixelGraphic(p, target, *preview);
    } else if (dialog_.PreviewWorkerRunning() && dialog_.ProgressClockVisible) {
      // The 14-pixel clock is centred in a 15-pixel square, and its hands start at the centre
      // point 7 pixels in.
      const int x = r.left() + (r.width() - 15) / 2, y = r.top() + (r.height() - 15) / 2;
      p.setPen(dialog_.ProgressClockLineColor);
      p.setBrush(dialog_.ProgressClockBkColor);
      p.drawEllipse(QRect(x, y, 14, 14));
      const TClockHands h = ComputeClockHands(dialog_.PreviewPhase(), dialog_.PreviewPercent());
      const QPoint c(x + 7, y + 7);
      p.drawLine(c, c + QPoint(h.LongX, h.LongY));
      p.drawLine(c, c + QPoint(h.ShortX, h.ShortY));
    }
  }

 private:
  TPGFileDialogBase& dialog_;
};

class TInfoPane : public QWidget {
 public:
  explicit TInfoPane(TPGFileDialogBase& dialog) : QWidget(&dialog), dialog_(dialog) { setMinimumSize(140, 64); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Nothing is drawn while details are hidden or unreadable.
    if (!dialog_.ShowInfo || !dialog_.InfoValid()) return;
    QPainter p(this);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(8);
    p.setFont(font);
    const QStringList lines = dialog_.InfoLines();
    // Each line gets an equal share of the height: 64 pixels with 4 lines gives 16 each. An empty
    // list gives a step of 0 and no division.
    const int step = lines.isEmpty() ? 0 : height() / lines.size();
    for (int i = 0; i < lines.size(); ++i)
      p.drawText(QRect(0, i * step, width(), step), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
  }

 private:
  TPGFileDialogBase& dialog_;
};

// ---- The dialog ----

TPGFileDialogBase::TPGFileDialogBase(QWidget* parent, bool saveDialog) : QFileDialog(parent) {
  // The non-native dialog is required because its widget layout is extended below and its file
  // name edit is looked up by object name.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(saveDialog ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  ProgressClockBkColor = palette().color(QPalette::Button);
  ProgressClockLineColor = palette().color(QPalette::Dark);
  timer_.setSingleShot(true);
  timer_.setInterval(150);
  // Each timeout is the end of the debounce that SelectionChanged restarts.
  connect(&timer_, &QTimer::timeout, this, [this] { DebounceElapsed(); });
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { SelectionChanged(path); });
  auto* side = new QWidget(this);
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 0, 0);
  previewPane_ = new TPreviewPane(*this);
  infoPane_ = new TInfoPane(*this);
  column->addWidget(previewPane_, 3);
  column->addWidget(infoPane_, 1);
  // The side column goes into a new grid column spanning all rows. When the layout is not a grid,
  // no side column is added.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
}

// Stopping joins the thread, so no worker code runs after the dialog is gone.
TPGFileDialogBase::~TPGFileDialogBase() { StopPreviewWorker(); }

// Resetting the worker joins its thread. Raising the generation makes any progress or picture it
// already posted be ignored.
void TPGFileDialogBase::StopPreviewWorker() {
  worker_.reset();  // stops and waits
  ++generation_;
}

// The pane minus its 2-pixel frame on each side, with a floor of 1 so the fit never divides by
// zero.
QSize TPGFileDialogBase::PreviewInnerSize() const {
  return QSize(std::max(previewPane_->width() - 4, 1), std::max(previewPane_->height() - 4, 1));
}

// Every change clears the preview and details at once and restarts the timer, so moving quickly
// through files only loads the one the selection settles on.
void TPGFileDialogBase::SelectionChanged(const QString& path) {
  timer_.stop();
  StopPreviewWorker();
  preview_.reset();
  infoValid_ = false;
  previewPane_->update();
  infoPane_->update();
  pendingPath_ = path;
  timer_.start();
}

void TPGFileDialogBase::DebounceElapsed() {
  timer_.stop();
  QString path = pendingPath_;
  // Several names: only the first counts; quotes are removed.
  if (path.startsWith('"')) path = path.section('"', 1, 1);
  path.remove('"');
  const bool upright = platform::ShowPicturesUpright();
  // When the details cannot be read, no preview job is started and the details pane stays empty.
  infoValid_ = GetShownFileInfo(path.toStdString(), 0, info_, upright);
  infoPane_->update();
  previewPane_->update();
  if (!infoValid_) return;
  TPreviewJob job;
  job.Path = path.toStdString();
  const QSize inner = PreviewInnerSize();
  job.PaneWidth = inner.width();
  job.PaneHeight = inner.height();
  job.StretchMode = StretchMode;
  job.Palette24 = Palette8BitSys24BitGraphic;
  job.Palette8 = Palette8BitSys8BitGraphic;
  job.ScreenDepth = ScreenDepth();
  job.Upright = upright;
  phase_ = 1;
  percent_ = 0;
  // Both callbacks carry this generation; Progress and Delivered compare it with the current one.
  const int generation = ++generation_;
  worker_ = std::make_unique<TPreviewWorker>(
      job,
      [this, generation](int phase, int percent) {
        // Called on the worker thread; the queued call moves the update onto the dialog's thread.
        QMetaObject::invokeMethod(
            this, [this, generation, phase, percent] { Progress(generation, phase, percent); }, Qt::QueuedConnection);
      },
      [this, generation](std::unique_ptr<TPixelGraphic> image) {
        // The picture moves into a shared holder so the posted lambda can capture it by copy and
        // Delivered can still move it out. If the call is never run, the holder frees the picture.
        auto holder = std::make_shared<std::unique_ptr<TPixelGraphic>>(std::move(image));
        QMetaObject::invokeMethod(
            this, [this, generation, holder] { Delivered(generation, std::move(*holder)); }, Qt::QueuedConnection);
      });
}

void TPGFileDialogBase::Progress(int generation, int phase, int percent) {
  if (generation != generation_) return;
  phase_ = phase;
  percent_ = percent;
  previewPane_->update();
}

// Resetting joins the thread, which returns right after delivering.
void TPGFileDialogBase::Delivered(int generation, std::unique_ptr<TPixelGraphic> image) {
  if (generation != generation_) return;
  worker_.reset();
  preview_ = std::move(image);
  previewPane_->update();
}

// Pumps events for up to 30 s while the debounce is pending or a worker exists. When the worker
// has finished, one more pass handles a queued delivery, and a worker that delivered nothing is
// then dropped.
void TPGFileDialogBase::WaitForPreview() {
  QElapsedTimer t;
  t.start();
  while ((worker_ || timer_.isActive()) && t.elapsed() < 30000) {
    if (worker_ && worker_->Finished()) {
      QCoreApplication::processEvents();
      if (worker_) worker_.reset();  // finished without a picture
      break;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// Lines in order are the description, info text, extra text and size; empty texts are skipped, but
// the size line is always added.
QStringList TPGFileDialogBase::InfoLines() const {
  QStringList lines;
  if (!infoValid_) return lines;
  if (!info_.Description.empty()) lines << QString::fromStdString(info_.Description);
  if (!info_.Info.InfoText.empty()) lines << QString::fromStdString(info_.Info.InfoText);
  if (!info_.Info.ExtraText.empty()) lines << QString::fromStdString(info_.Info.ExtraText);
  lines << QString::fromStdString(FileInfoSizeLine(info_.Info));
  return lines;
}

// The timer, worker and preview are cleared before the dialog closes, so nothing arrives after
// done.
void TPGFileDialogBase::done(int result) {
  timer_.stop();
  StopPreviewWorker();
  preview_.reset();
  QFileDialog::done(result);
}

void TPGFileDialogBase::showEvent(QShowEvent* e) {
  QFileDialog::showEvent(e);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // The frame is centred horizontally and placed a third of the way down the primary screen's
    // available area.
    move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 3);
  }
}

TPGOpenDialog::TPGOpenDialog(QWidget* parent) : TPGFileDialogBase(parent, false) {
  setFileMode(QFileDialog::ExistingFile);
}

bool TPGOpenDialog::Execute() {
  // The filters are replaced only when UseDefaultFilter is set.
  if (UseDefaultFilter) setNameFilters(QtNameFilters(BuildOpenFilter()));
  return exec() == QDialog::Accepted;
}

TPGSaveDialog::TPGSaveDialog(QWidget* parent) : TPGFileDialogBase(parent, true) {
  setFileMode(QFileDialog::AnyFile);
  connect(this, &QFileDialog::filterSelected, this, [this](const QString& f) { FileTypeSelected(f); });
}

// Returns the 1-based index of the filter preselected for fileName_, or 0. With index 0 and
// default filters, the first entry's extension is kept. Without default filters, the extension is
// left unchanged.
int TPGSaveDialog::PreselectForFileName() {
  if (UseDefaultFilter) setNameFilters(QtNameFilters(BuildSaveFilter()));
  const auto entries = ParseDialogFilter(BuildSaveFilter());
  const int index = UseDefaultFilter ? PreselectFilterIndex(entries, fileName_.toStdString()) : 0;
  if (index > 0) {
    selectNameFilter(QString::fromStdString(NameFilterText(entries[index - 1])));
    selectedExtension_ = QString::fromStdString(EntryExtension(entries[index - 1]));
  } else if (!entries.empty() && UseDefaultFilter) {
    selectedExtension_ = QString::fromStdString(EntryExtension(entries[0]));
  }
  if (!fileName_.isEmpty()) selectFile(fileName_);
  return index;
}

bool TPGSaveDialog::Execute() {
  PreselectForFileName();
  if (exec() != QDialog::Accepted) return false;
  const QStringList files = selectedFiles();
  if (!files.isEmpty())
    fileName_ = QString::fromStdString(WithDefaultExtension(files[0].toStdString(), selectedExtension_.toStdString()));
  return true;
}

QString TPGSaveDialog::FileName() const { return fileName_; }

QString TPGSaveDialog::EditText() const {
  // The line edit of the non-native dialog, found by object name; an empty string when it does not
  // exist.
  const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  return edit ? edit->text() : QString();
}

void TPGSaveDialog::SetEditText(const QString& text) {
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(text);
}

// Finds the extension of the chosen filter, where the last matching entry wins and no match gives
// an empty extension, and then lets RenameForFileType adapt the typed name.
void TPGSaveDialog::FileTypeSelected(const QString& nameFilter) {
  const auto entries = ParseDialogFilter(BuildSaveFilter());
  std::string extension;
  for (const auto& e : entries)
    if (QString::fromStdString(NameFilterText(e)) == nameFilter) extension = EntryExtension(e);
  selectedExtension_ = QString::fromStdString(extension);
  const QString name = EditText();
  if (name.isEmpty()) return;
  // Four or more quotes mean at least two quoted names.
  const bool several = name.count('"') >= 4;
  // A relative name is resolved against the current directory before testing whether it is a
  // folder.
  const QString full = QFileInfo(name).isAbsolute() ? name : directory().filePath(name);
  const bool isFolder = QFileInfo(full).isDir();
  const auto renamed = RenameForFileType(name.toStdString(), extension, several, isFolder,
                                         directory().absolutePath().toStdString());
  // The edit is changed only when a new name comes back.
  if (renamed) SetEditText(QString::fromStdString(*renamed));
}

}  // namespace lumora
