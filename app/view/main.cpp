// lumora-view FILE [--fast] [--screenshot OUT.png] [--filter NAME[:P=V,...]]: shows one
// picture in the viewer control; --filter opens that filter's dialog (its parameters set
// first) over the picture and shows the result of OK.
// Keys: + and - zoom (switches to the zoom rule), S next sizing rule, M next stretch
// quality, T next tiling, C centre, H and V flips, A next mouse mode, Q quits.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

#include "imaging/dialogs/run_filter_dialog.h"
#include "imaging/metafile/metafile_player.h"
#include "imaging/widgets/pg_image.h"
#include "platform/preferences.h"

using namespace lumora;

namespace {

const char* const kStretchNames[] = {"sNeverKAR",
                                     "sAlways",
                                     "sAlwaysKAR",
                                     "sShrink",
                                     "sShrinkKAR",
                                     "sEnlarge",
                                     "sEnlargeKAR",
                                     "sAlwaysLongerEdgeKAR",
                                     "sShrinkLongerEdgeKAR",
                                     "sEnlargeShrinkLongerEdgeKAR",
                                     "sEnlargeLongerEdgeKAR",
                                     "sZoomKAR"};
const char* const kModeNames[] = {"smFast", "smMedium", "smPrecise"};
const char* const kTilingNames[] = {"tNone", "tRepeat", "tMirrorHorizontal", "tMirrorVertical", "tMirror"};

class TViewWindow : public TPGImage {
 public:
  TViewWindow() {
    SetStretch(sShrinkKAR);
    SetStretchMode(smPrecise);
    SetCenter(true);
    OnPixelGraphicChange = [this](TPGImage&) { UpdateTitle(); };
    OnZoomFactorChange = [this](TPGImage&) { UpdateTitle(); };
  }

  void UpdateTitle() {
    setWindowTitle(QString("%1  %2x%3  %4 %5 %6 scale %7")
                       .arg(QString::fromStdString(FileName()))
                       .arg(ImageWidth())
                       .arg(ImageHeight())
                       .arg(kStretchNames[Stretch()])
                       .arg(kModeNames[StretchMode()])
                       .arg(kTilingNames[Tiling()])
                       .arg(EffectiveScale(), 0, 'g', 4));
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_Plus:
      case Qt::Key_Equal:
        SetZoomFactor(ZoomFactor() * 2);
        SetStretch(sZoomKAR);
        break;
      case Qt::Key_Minus:
        SetZoomFactor(ZoomFactor() / 2);
        SetStretch(sZoomKAR);
        break;
      case Qt::Key_S: SetStretch(TStretch((Stretch() + 1) % 12)); break;
      case Qt::Key_M: SetStretchMode(TStretchMode((StretchMode() + 1) % 3)); break;
      case Qt::Key_T: SetTiling(TTiling((Tiling() + 1) % 5)); break;
      case Qt::Key_C: SetCenter(!Center()); break;
      case Qt::Key_H: SetFlipHorizontal(!FlipHorizontal()); break;
      case Qt::Key_V: SetFlipVertical(!FlipVertical()); break;
      case Qt::Key_A: SetActionMode(TActionMode((ActionMode() + 1) % 6)); break;
      case Qt::Key_Q: close(); break;
      default: TPGImage::keyPressEvent(e); return;
    }
    UpdateTitle();
  }
};

// Opens the filter's dialog over the viewer's picture; "hsv:h=120,s=20" sets parameters first.
void OpenFilterDialog(TPGImage& viewer, const QString& spec) {
  const QString name = spec.section(':', 0, 0);
  std::unique_ptr<TFilterDialog> dialog = MakeFilterDialog(name.toStdString());
  TPixelGraphic* picture = viewer.PixelGraphic();
  if (!dialog || !picture) {
    std::fprintf(stderr, "lumora-view: no filter %s or no picture\n", qPrintable(name));
    return;
  }
  for (const QString& pair : spec.section(':', 1).split(',', Qt::SkipEmptyParts))
    dialog->SetValue(pair.section('=', 0, 0).toStdString(), pair.section('=', 1).toDouble());
  if (!ExecuteFilterDialog(*dialog, *picture, &viewer)) return;
  // Asked again: stops a display copy the viewer may have started meanwhile.
  ApplyDialogFilter(*dialog, *viewer.PixelGraphic());
  viewer.PixelGraphicChanged();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RegisterMetafilePlayer();
  platform::ApplyColorManagement();
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: lumora-view FILE [--fast] [--screenshot OUT.png] [--filter NAME[:P=V,...]]\n");
    return 2;
  }
  const int shotIndex = args.indexOf("--screenshot");
  TViewWindow viewer;
  if (args.contains("--fast")) viewer.SetStretchMode(smFast);
  viewer.resize(1024, 700);
  viewer.show();
  try {
    viewer.LoadFromFile(args[1].toStdString());
  } catch (const std::exception& e) {
    // A screenshot run has nobody to close a message box: it reports and stops.
    if (shotIndex > 0) {
      std::fprintf(stderr, "lumora-view: %s\n", e.what());
      return 1;
    }
    QMessageBox::warning(nullptr, "lumora-view", QString::fromUtf8(e.what()));
  }
  const int filterIndex = args.indexOf("--filter");
  if (filterIndex > 0 && filterIndex + 1 < args.size()) {
    const QString spec = args[filterIndex + 1];
    QTimer::singleShot(0, &viewer, [&viewer, spec] { OpenFilterDialog(viewer, spec); });
  }
  if (shotIndex > 0 && shotIndex + 1 < args.size()) {
    const QString out = args[shotIndex + 1];
    QTimer::singleShot(0, [&app, &viewer, out] {
      // Paint until no display copy is being built: the first paints may come before
      // the window has its final size.
      QImage shot;
      for (int i = 0; i < 5; ++i) {
        shot = viewer.grab().toImage();
        if (!viewer.PaintWorkerRunning()) break;
        viewer.WaitForPaintCopy();
      }
      // Written beside the target and renamed over it once complete.
      QSaveFile file(out);
      const bool saved = file.open(QIODevice::WriteOnly) && shot.save(&file, "PNG") && file.commit();
      if (!saved) std::fprintf(stderr, "lumora-view: cannot write %s\n", qPrintable(out));
      app.exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
