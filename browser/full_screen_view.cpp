/*
 * A black top-level window, owned by the main form, whose only child is one TPGImage filling it.
 * ToggleFullScreen either closes the visible view or creates one, fills it through
 * TakeShownPicture and shows it full screen. TakeShownPicture copies whatever the form displays,
 * choosing by its display kind. CopyMaker lets a picture read ahead be prepared at this screen's
 * size. Keys on the viewer either close the window or step the form's list.
 */
#include "browser/full_screen_view.h"

#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

#include "browser/main_window.h"
#include "browser/show_rules.h"
#include "imaging/widgets/gif_image.h"
#include "imaging/widgets/pg_draw.h"
#include "imaging/widgets/pg_image.h"
#include "ui/picture_control.h"

namespace lumora::browser {
namespace {

// The picture of a display control that shows no pixel image of its own.
std::unique_ptr<TPixelGraphic> PictureOf(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto picture = std::make_unique<TPixelGraphic>();
  TrueColorFromQImage(*picture, image);
  return picture;
}

}  // namespace

// Parenting to the form with Qt::Window gives a separate window that findChildren still finds, and
// WA_DeleteOnClose frees it on close.
TFullScreenView::TFullScreenView(TForm1& form) : QWidget(&form, Qt::Window), form_(form) {
  setObjectName(QStringLiteral("FullScreen"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(form.windowTitle());
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);

  Viewer = new TPGImage(this);
  Viewer->setObjectName(QStringLiteral("FullScreenImage"));
  Viewer->SetBorderWidth(0);
  Viewer->SetStretchMode(smPrecise);  // a large photo shrunk to the screen stays smooth
  Viewer->SetUseThread(false);
  Viewer->SetShowHourGlass(false);
  Viewer->SetReadWarningAction(pgwaIgnore);
  Viewer->SetCenter(true);
  Viewer->SetColor(Qt::black);
  Viewer->SetPicBoxColor(Qt::black);
  Viewer->setFrameShape(QFrame::NoFrame);
  Viewer->SetUserZoom(true);
  // The viewer holds the focus, so key presses reach eventFilter through this filter.
  Viewer->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Viewer);
}

void TFullScreenView::TakeShownPicture() {
  switch (DisplayKindFor(form_.ShownType)) {
    case TDisplayKind::Viewer: {
      // The form's graphic is copied with Assign so this viewer owns its own picture, apart from
      // the form's.
      const TPixelGraphic* shown = form_.PGImage1->PeekPixelGraphic();
      if (!shown || shown->GetEmpty()) {
        Viewer->TakePixelGraphic(nullptr);
        break;
      }
      auto picture = std::make_unique<TPixelGraphic>();
      picture->Assign(shown);
      Viewer->TakeLoadedPicture(std::move(picture), form_.PGImage1->FileName(), std::move(copyAhead_));
      break;
    }
    case TDisplayKind::Picture: Viewer->TakePixelGraphic(PictureOf(form_.Image1->Picture())); break;
    case TDisplayKind::AnimatedGif: Viewer->TakePixelGraphic(PictureOf(form_.GIFImage1->FirstFrameBitmap())); break;
    case TDisplayKind::Video: Viewer->TakePixelGraphic(nullptr); break;
  }
  // Clears the offered copy after every take, also for kinds that never use it, so a stale copy is
  // never offered for a later picture.
  copyAhead_ = {};
  // Every picture starts whole on the screen, at its true size where it fits.
  Viewer->SetStretch(sShrinkKAR);
}

TPicturePreloader::TCopyMaker TFullScreenView::CopyMaker() const {
  // Captures the viewer's plan, pixel ratio, size and scroll bar extents by value now, so the
  // returned function reads no widget state when it runs.
  return [plan = Viewer->DisplayCopyPlan(), ratio = Viewer->devicePixelRatioF(), screen = Viewer->size(),
          bars = Viewer->ScrollBarExtents()](const TPixelGraphic& picture) -> TPreparedCopy {
    const int width = LogicalExtent(picture.Width(), ratio), height = LogicalExtent(picture.Height(), ratio);
    // The box is computed with the same sShrinkKAR mode TakeShownPicture sets, in logical units,
    // then turned back into device extents, so a prepared copy matches what the viewer draws.
    const TBoxSize box = ComputeBoxSize(sShrinkKAR, width, height, screen.width(), screen.height(), 1.0, bars);
    return PrepareDisplayCopy(plan, picture, DeviceBoxExtent(picture.Width(), box.Scale, box.Width, ratio),
                              DeviceBoxExtent(picture.Height(), box.Scale, box.Height, ratio));
  };
}

bool TFullScreenView::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the viewer are handled here; everything else takes the default path.
  if (watched != Viewer || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F11: close(); return true;
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown: form_.NextImageButtonClick(); return true;
    case Qt::Key_Left:
    case Qt::Key_Backspace:
    case Qt::Key_PageUp: form_.PreviousImageButtonClick(); return true;
    // Other keys are not consumed, so the viewer still receives them.
    default: return false;
  }
}

TFullScreenView* FullScreenViewOf(const TForm1& form) {
  // Only a visible direct child counts, so a hidden view makes ToggleFullScreen build a new one.
  for (TFullScreenView* view : form.findChildren<TFullScreenView*>(QString(), Qt::FindDirectChildrenOnly))
    if (view->isVisible()) return view;
  return nullptr;
}

void ToggleFullScreen(TForm1& form) {
  if (TFullScreenView* view = FullScreenViewOf(form)) {
    view->close();
    return;
  }
  auto* view = new TFullScreenView(form);
  // The picture is taken before the window shows, so it never appears empty.
  view->TakeShownPicture();
  // The whole screen of the main window, also where no window manager places it.
  if (const QScreen* screen = form.screen()) view->setGeometry(screen->geometry());
  view->showFullScreen();
  view->activateWindow();
  // Focus goes to the viewer so its key presses pass through eventFilter.
  view->Viewer->setFocus();
}

}  // namespace lumora::browser
