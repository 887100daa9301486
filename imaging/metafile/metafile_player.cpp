// The player's entry: sets up the device context for the picture and plays the records.
#include "imaging/metafile/metafile_player.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "imaging/codecs/metafile_format.h"
#include "imaging/codecs/metafile_renderer.h"
#include "imaging/core/codec_error.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/metafile/metafile_dc.h"
#include "imaging/metafile/metafile_records.h"
#include "imaging/widgets/pg_canvas.h"

namespace lumora {
namespace {

using metafile::TMetafileDC;

// The offscreen platform's notes while it starts (no XDG_RUNTIME_DIR, say) mean nothing
// to a console program's user; errors still go through.
QtMessageHandler g_handlerBeforeStartUp = nullptr;
void QuietStartUp(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if ((type == QtCriticalMsg || type == QtFatalMsg) && g_handlerBeforeStartUp)
    g_handlerBeforeStartUp(type, context, text);
}

QGuiApplication* MakeOffscreenApplication() {
  static int argc = 3;
  static char name[] = "lumora", option[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  g_handlerBeforeStartUp = qInstallMessageHandler(&QuietStartUp);
  auto* application = new QGuiApplication(argc, argv);
  qInstallMessageHandler(g_handlerBeforeStartUp);
  return application;
}

// Text needs the font database, and the font database a QGuiApplication. A program that
// has none gets one on the offscreen platform, made once and kept for the process; a
// console application object of its own leaves no way to fonts.
bool EnsureGuiApplication() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
  if (QCoreApplication::instance()) return false;
  static const QGuiApplication* const application = MakeOffscreenApplication();
  return application != nullptr;
}

void PlayRecords(TMetafileDC& dc) {
  if (dc.Metafile().kind == TMetafileKind::WMF) {
    WalkMetafileRecords(dc.Metafile(), [&](const TMetafileRecord& r) {
      metafile::PlayWMFRecord(dc, r);
      return true;
    });
  } else {
    metafile::TEMFRecordPlayer emf(dc);
    WalkMetafileRecords(dc.Metafile(), [&](const TMetafileRecord& r) {
      emf.Play(r);
      return true;
    });
  }
}

}  // namespace

void PlayMetafile(const TMetafile& metafile, TPixelGraphic& image) {
  if (image.Width() <= 0 || image.Height() <= 0) return;
  if (!EnsureGuiApplication()) TCodecError::Of<EPGMetafileReader>("").Raise(msgNoMetafilePlayer);
  TPGCanvas canvas(image);
  QPainter* painter = canvas.Painter();
  if (!painter) return;
  painter->save();
  const QSize size(image.Width(), image.Height());
  QTransform device;
  // A WMF reaches the screen as the platform's enhanced metafile made without a
  // suggested size: its frame is the bounds of what the records draw, and that frame
  // fills the picture. A first pass measures the bounds.
  // The records map onto the picture's size on the screen, whatever the image's size.
  QSize screen;
  if (metafile.kind == TMetafileKind::WMF) {
    screen = metafile.widthPx > 0 && metafile.heightPx > 0 ? QSize(metafile.widthPx, metafile.heightPx) : size;
    device = QTransform::fromScale(double(size.width()) / screen.width(), double(size.height()) / screen.height());
    QImage sink(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter measure(&sink);
    TMetafileDC first(metafile, measure, screen);
    PlayRecords(first);
    measure.end();
    const QRectF drawn = first.drawn;
    const auto finite = [](double v) { return std::isfinite(v) && std::abs(v) < 1e9; };
    if (drawn.width() > 0 && drawn.height() > 0 && finite(drawn.left()) && finite(drawn.top()) &&
        finite(drawn.right()) && finite(drawn.bottom()))
      device = QTransform::fromTranslate(-drawn.left(), -drawn.top()) *
               QTransform::fromScale(size.width() / drawn.width(), size.height() / drawn.height());
  }
  TMetafileDC dc(metafile, *painter, size, device, screen);
  PlayRecords(dc);
  painter->restore();
  canvas.Flush();
}

void RegisterMetafilePlayer() { SetMetafileRenderer(&PlayMetafile); }

}  // namespace lumora
