// Showing the selected file in the preview pane: the deferred show, the four display
// controls, the fit to the pane and the zoom commands.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <exception>

#include "browser/browser_texts.h"
#include "browser/full_screen_view.h"
#include "browser/list_folder.h"
#include "browser/main_window.h"
#include "browser/picture_preloader.h"
#include "browser/show_rules.h"
#include "imaging/codecs/ico_codec.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/view/zoom_steps.h"
#include "imaging/widgets/gif_image.h"
#include "imaging/widgets/pg_draw.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/preferences.h"
#include "ui/file_list_view.h"
#include "ui/led.h"
#include "ui/picture_control.h"
#include "ui/status_bar.h"
#include "ui/video_player.h"

namespace lumora::browser {
namespace {

constexpr int kSizePanel = 2;
constexpr int kNamePanel = 3;
constexpr int kZoomPanel = 4;

// The icon file's mask as the picture's alpha, so the pane's colour shows through the
// masked pixels while white pixels of the icon stay white (the reader's transparent
// colour is white for both). A picture that is not an icon is left as it is.
void TakeAlphaFromIconMask(const QString& path, QImage& picture) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  TIconMask mask;
  try {
    mask = ReadIconMask({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())}, 0);
  } catch (const EPixelGraphic&) {
    return;
  }
  if (mask.width != picture.width() || mask.height != picture.height()) return;
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      if (mask.At(x, y)) row[x] = 0;
  }
}

// Icons and metafiles through the image library; a null image when the library cannot
// read the file.
QImage LoadPicture(const QString& path) {
  try {
    TPixelGraphic graphic;
    graphic.ReadWarningAction = pgwaIgnore;
    graphic.LoadFromFile(QFile::encodeName(path).toStdString());
    QImage picture = ToQImage(graphic);
    if (graphic.Transparent) TakeAlphaFromIconMask(path, picture);
    return picture;
  } catch (const std::exception&) {
    return {};
  }
}

// Where the viewer lies in a pane of `pane` while zoomed: all of it less the margin.
QRect ZoomedArea(QSize pane) {
  return QRect(kPaneInset, kPaneInset, std::max(1, pane.width() - kPaneMargin), std::max(1, pane.height() - kPaneMargin));
}

// The display copy the pane would build for a picture read ahead, made on the read-ahead's
// worker: the picture sized as a show sizes it (its own pixels where it fits, else fitted
// to the pane), then the viewer's fit of it into that size.
TPicturePreloader::TCopyMaker FittedCopyMaker(const TPGImage& viewer, QSize pane, bool autoZoom) {
  return [plan = viewer.DisplayCopyPlan(), ratio = viewer.devicePixelRatioF(), pane,
          autoZoom](const TPixelGraphic& picture) -> TPreparedCopy {
    const QSize content(LogicalExtent(picture.Width(), ratio), LogicalExtent(picture.Height(), ratio));
    std::optional<QSize> control = content;
    if (autoZoom || !FitsPaneWithMargin(content, pane)) control = FitToPaneSize(content, pane);
    if (!control) return {};
    const TBoxSize box = FitBox(content.width(), content.height(), control->width(), control->height());
    return PrepareDisplayCopy(plan, picture, DeviceBoxExtent(picture.Width(), box.Scale, box.Width, ratio),
                              DeviceBoxExtent(picture.Height(), box.Scale, box.Height, ratio));
  };
}

// The status light is on while a show runs and goes off on every way out.
class TActivityLight {
 public:
  explicit TActivityLight(ui::TLed* led) : led_(led) { led_->SetOn(true); }
  ~TActivityLight() { led_->SetOn(false); }
  TActivityLight(const TActivityLight&) = delete;
  TActivityLight& operator=(const TActivityLight&) = delete;

 private:
  ui::TLed* led_;
};

}  // namespace

void TForm1::BuildDisplayControls() {
  PGImage1 = new TPGImage(RightMain);
  PGImage1->setObjectName(QStringLiteral("PGImage1"));
  PGImage1->SetAutoSize(true);
  PGImage1->SetStretch(sAlwaysKAR);
  PGImage1->SetUseThread(false);
  PGImage1->SetShowHourGlass(false);
  PGImage1->SetReadWarningAction(pgwaIgnore);
  PGImage1->SetBorderWidth(0);
  PGImage1->SetZoomFactor(1.0);
  PGImage1->SetCenter(true);
  PGImage1->SetUserZoom(true);
  PGImage1->OnUserZoom = [this](TPGImage&, double zoom, QPoint at) { ZoomViewer(zoom, at); };
  PGImage1->OnZoomFactorChange = [this](TPGImage&) { ShowZoomLevel(); };

  GIFImage1 = new TGIFImage(RightMain);
  GIFImage1->setObjectName(QStringLiteral("GIFImage1"));
  GIFImage1->SetStretch(true);
  GIFImage1->SetLoop(true);
  GIFImage1->SetOpaque(false);
  GIFImage1->SetAnimate(false);

  Image1 = new ui::TPictureControl(RightMain);
  Image1->setObjectName(QStringLiteral("Image1"));

  AVIPlay1 = ui::CreateVideoPlayer(RightMain);
  AVIPlay1->setObjectName(QStringLiteral("AVIPlay1"));
  connect(AVIPlay1, &ui::TVideoPlayer::FrameSizeKnown, this, &TForm1::ShowVideo);

  for (QWidget* control : DisplayControls()) {
    control->move(kPaneInset, kPaneInset);
    control->hide();
  }
  RightMain->installEventFilter(this);
  ApplyPaneColor();
}

std::array<QWidget*, 4> TForm1::DisplayControls() const { return {PGImage1, GIFImage1, Image1, AVIPlay1}; }

void TForm1::ShowFile(const QString& path) {
  CurrentFile = path;
  ShownType = ShownTypeOf(path);
  ShowFileRequests << path;
  QMetaObject::invokeMethod(this, &TForm1::RunShow, Qt::QueuedConnection);
}

void TForm1::HideDisplayControls() {
  SB1->SetPanelText(kZoomPanel, QString());
  AVIPlay1->SetActive(false);
  AVIPlay1->hide();
  Image1->hide();
  GIFImage1->SetAnimate(false);
  GIFImage1->hide();
  PGImage1->hide();
}

void TForm1::RunShow() {
  const TActivityLight light(ALed1);
  const QString path = CurrentFile;
  const QFileInfo info(path);
  if (info.exists()) SB1->SetPanelText(kSizePanel, FileSizeText(info.size()));
  // The name goes up before the picture is read, so a failed show never leaves the
  // previous file's name and size beside this file's size.
  SB1->SetPanelText(kNamePanel, NameLabel(info.fileName()));
  HideDisplayControls();
  const TDisplayKind kind = DisplayKindFor(ShownTypeOf(path));
  bool shown = false;
  QString reason;
  try {
    shown = ShowIn(kind, path);
  } catch (const std::exception& e) {
    reason = QString::fromUtf8(e.what());  // the library's message: the codec and what it found
  } catch (...) {
  }
  if (TFullScreenView* full = FullScreenViewOf(*this)) {
    if (shown) full->TakeShownPicture();
    else full->Viewer->TakePixelGraphic(nullptr);  // black, never the last picture
  }
  PreloadAround();
  if (shown) return;
  // Every failed show ends here: nothing shown, the light off, the reason beside the
  // name, and a message box only where the display kind has one.
  if (reason.isEmpty() && !info.exists()) reason = QString::fromLocal8Bit(std::strerror(ENOENT));
  HideDisplayControls();
  ALed1->SetOn(false);
  SB1->SetPanelText(kNamePanel, FailedShowText(info.fileName(), reason));
  if (const QString message = FailedShowMessage(kind); !message.isEmpty()) platform::ShowMessage(message, this);
}

bool TForm1::ShowIn(TDisplayKind kind, const QString& path) {
  const QString name = QFileInfo(path).fileName();
  switch (kind) {
    case TDisplayKind::Video:
      // The frame size arrives from the media back end; the rest of the show follows
      // it in ShowVideo. A player that cannot play treats the file as not shown.
      if (!AVIPlay1->Available()) return false;
      AVIPlay1->SetFileName(path);
      return true;
    case TDisplayKind::AnimatedGif: {
      if (!GIFImage1->LoadFromFile(QFile::encodeName(path).toStdString())) return false;
      const QSize size(GIFImage1->ImageWidth(), GIFImage1->ImageHeight());
      SB1->SetPanelText(kNamePanel, NameAndSizeText(name, size.width(), size.height()));
      SizeToPicture(GIFImage1, size);
      GIFImage1->show();
      if (GIFImage1->IsAnimated()) GIFImage1->SetAnimate(true);
      return true;
    }
    case TDisplayKind::Picture: {
      QImage picture = LoadPicture(path);
      if (picture.isNull()) return false;
      const QSize size = picture.size();
      Image1->SetPicture(std::move(picture));
      SB1->SetPanelText(kNamePanel, NameAndSizeText(name, size.width(), size.height()));
      SizeToPicture(Image1, size);
      Image1->show();
      return true;
    }
    case TDisplayKind::Viewer: {
      PGImage1->SetStretch(sAlwaysKAR);  // a zoom of the last picture ends with it
      const std::string file = QFile::encodeName(path).toStdString();
      if (TPicturePreloader::TReady ready = preloader_->TakeReady(file); ready.Picture) {
        // The copy made ahead is the full screen's while it shows, else the pane's.
        TFullScreenView* full = FullScreenViewOf(*this);
        PGImage1->TakeLoadedPicture(std::move(ready.Picture), file, full ? TPreparedCopy{} : std::move(ready.Copy));
        if (full) full->OfferCopyAhead(std::move(ready.Copy));
      } else {
        PGImage1->SetFileName(file);
      }
      SB1->SetPanelText(kNamePanel, NameAndSizeText(name, PGImage1->ImageWidth(), PGImage1->ImageHeight()));
      SizeToPicture(PGImage1, ShownContentSize());
      PGImage1->show();
      return true;
    }
  }
  return false;
}

void TForm1::ShowVideo(QSize frame) {
  // A size that comes after another file was asked for belongs to an old show.
  if (DisplayKindFor(ShownType) != TDisplayKind::Video || AVIPlay1->FileName() != CurrentFile) return;
  const TActivityLight light(ALed1);
  AVIPlay1->resize(frame);
  const QSize pane = RightMain->size();
  if (frame.height() > pane.height() - kPaneMargin || frame.width() > pane.width() - kPaneMargin)
    AVIPlay1->resize(ShrinkOversizeAviSize(frame));
  SB1->SetPanelText(kNamePanel, NameAndSizeText(QFileInfo(CurrentFile).fileName(), frame.width(), frame.height()));
  if (Command(QStringLiteral("AutoZoom"))->isChecked()) FitToPane();
  AVIPlay1->show();
  AVIPlay1->SetActive(true);
}

// Own size when the picture fits the pane with the margin, else (and always with Auto
// Zoom) fitted.
void TForm1::SizeToPicture(QWidget* control, QSize content) {
  if (!FitsPaneWithMargin(content, RightMain->size())) {
    FitToPane();
    return;
  }
  control->resize(content);
  if (Command(QStringLiteral("AutoZoom"))->isChecked()) FitToPane();
  ShowZoomLevel();
}

QWidget* TForm1::ControlFor(const QString& type) const {
  switch (DisplayKindFor(type)) {
    case TDisplayKind::Video: return AVIPlay1;
    case TDisplayKind::AnimatedGif: return GIFImage1;
    case TDisplayKind::Picture: return Image1;
    case TDisplayKind::Viewer: break;
  }
  return PGImage1;
}

QSize TForm1::ShownContentSize() const {
  switch (DisplayKindFor(ShownType)) {
    case TDisplayKind::Video: return AVIPlay1->FrameSize();
    case TDisplayKind::AnimatedGif: return {GIFImage1->ImageWidth(), GIFImage1->ImageHeight()};
    case TDisplayKind::Picture: return Image1->Picture().size();
    case TDisplayKind::Viewer: break;
  }
  // At 100 % on a screen with a scale factor, the picture's own pixels of the screen.
  return {PGImage1->LogicalImageWidth(), PGImage1->LogicalImageHeight()};
}

void TForm1::FitToPane() {
  const std::optional<QSize> size = FitToPaneSize(ShownContentSize(), RightMain->size());
  if (!size) return;
  QWidget* control = ControlFor(ShownType);
  if (control == PGImage1) PGImage1->SetStretch(sAlwaysKAR);
  control->setGeometry(QRect(QPoint(kPaneInset, kPaneInset), *size));
  ShowZoomLevel();
}


// The viewer fills the pane while zoomed, the picture point under `at` staying there.
void TForm1::ZoomViewer(double zoom, QPoint at) {
  if (zoom <= 0) {
    FitToPane();
    return;
  }
  const QPointF picture = PGImage1->PictureAt(at);
  const QPoint global = PGImage1->viewport()->mapToGlobal(at);
  PGImage1->setGeometry(ZoomedArea(RightMain->size()));
  PGImage1->ZoomAt(zoom, picture, PGImage1->viewport()->mapFromGlobal(global));
  ShowZoomLevel();
}

// Next, Previous and the one after Next, read ahead while this picture is looked at.
void TForm1::PreloadAround() {
  std::vector<std::string> paths;
  const int count = SLV1->Count();
  const int row = SLV1->FocusedRow();
  if (row >= 0 && row < count) {
    const int next = NextRow(count, row);
    for (const int near : {next, PreviousRow(count, row), NextRow(count, next)}) {
      const QString path = SLV1->PathOf(SLV1->NameAt(near));
      const std::string file = QFile::encodeName(path).toStdString();
      if (near != row && DisplayKindFor(ShownTypeOf(path)) == TDisplayKind::Viewer &&
          std::find(paths.begin(), paths.end(), file) == paths.end())
        paths.push_back(file);
    }
  }
  // The copies are made for the full screen while it shows, else for the pane as it is.
  if (const TFullScreenView* full = FullScreenViewOf(*this)) {
    const QSize screen = full->Viewer->size();
    preloader_->SetCopyMaker(full->CopyMaker(), "full " + std::to_string(screen.width()) + "x" +
                                                    std::to_string(screen.height()) + " @" +
                                                    std::to_string(full->devicePixelRatioF()));
  } else {
    const QSize pane = RightMain->size();
    const bool autoZoom = Command(QStringLiteral("AutoZoom"))->isChecked();
    preloader_->SetCopyMaker(FittedCopyMaker(*PGImage1, pane, autoZoom),
                             "pane " + std::to_string(pane.width()) + "x" + std::to_string(pane.height()) + " @" +
                                 std::to_string(devicePixelRatioF()) + (autoZoom ? " fitted" : ""));
  }
  preloader_->Want(std::move(paths), platform::ShowPicturesUpright());
}

void TForm1::ShowZoomLevel() {
  const QSize content = ShownContentSize();
  QWidget* control = ControlFor(ShownType);
  if (content.isEmpty()) return;
  const double scale = control == PGImage1 ? PGImage1->BoxScale() : double(control->width()) / content.width();
  SB1->SetPanelText(kZoomPanel, QString::fromStdString(ZoomPercentText(scale)));
}

QWidget* TForm1::ShownControl() const {
  for (QWidget* control : DisplayControls())
    if (control->isVisibleTo(RightMain)) return control;
  return nullptr;
}

void TForm1::ZoomIn1Click() { FitToPane(); }

void TForm1::RefreshFile1Click() { ReshowSelected(); }

void TForm1::ReshowSelected() {
  const QStringList selected = SLV1->SelectedNames();
  if (selected.isEmpty()) return;
  const QString path = SLV1->PathOf(selected.front());
  if (!path.isEmpty()) ShowFile(path);
}

void TForm1::AutoZoomClick() {
  if (Command(QStringLiteral("AutoZoom"))->isChecked()) {
    FitToPane();
  } else {
    ReshowSelected();
  }
}

void TForm1::RightMainResize() {
  if (PGImage1->Stretch() == sZoomKAR && ShownControl() == PGImage1) {
    PGImage1->setGeometry(ZoomedArea(RightMain->size()));
  } else if (SLV1->SelectedCount() == 1) {
    FitToPane();
  }
}

void TForm1::SLV1Change() {
  const int selected = SLV1->SelectedCount();
  QAction* copy = Command(QStringLiteral("Copy1"));
  if (selected != 1) {
    if (copy) copy->setVisible(false);
    return;
  }
  const QString name = SLV1->SelectedNames().front();
  if (name == LastShownName) return;
  LastShownName = name;
  const QString path = SLV1->PathOf(name);
  if (!path.isEmpty() && QFileInfo::exists(path)) ShowFile(path);
  if (copy) copy->setVisible(IsImageTypeText(ShownType));
  SelectionMovedTo(path);
}

}  // namespace lumora::browser
