/*
 * Shows one picture in a modal dialog sized to it. Present picks the selected or current file, and
 * ShowPicture loads it into the viewer. LargeViewClientSize then fits the window into the first
 * available screen area. The viewer is set to shrink while keeping its shape, to centre the
 * picture and to load without a thread or an hourglass.
 */
#include "tools/large_view_window.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"

namespace lumora::tools {
namespace {

constexpr int kMargin = 2;
// Room left on the screen for the window's frame and the panels' edges.
constexpr int kFrameRoom = 64;

}  // namespace

QSize LargeViewClientSize(QSize picture, QRect screen) {
  // Each side keeps at least 1, so a screen smaller than the frame room still gives a positive
  // area.
  const QSize room(std::max(1, screen.width() - kFrameRoom), std::max(1, screen.height() - kFrameRoom));
  const QSize framed = picture + QSize(2 * kMargin, 2 * kMargin);
  // A 800x600 picture on a 1920x1080 screen has room 1856x1016. Framed, it is 804x604, which fits,
  // so it is returned as is.
  if (framed.width() <= room.width() && framed.height() <= room.height()) return framed;
  // A 4000x3000 picture in that room is scaled into 1852x1012 keeping its shape, which gives
  // 1349x1012. Adding the margins makes 1353x1016.
  const QSize inner = picture.scaled(room - QSize(2 * kMargin, 2 * kMargin), Qt::KeepAspectRatio);
  // expandedTo keeps a zero-sized picture at least 1x1 inside the margins.
  return inner.expandedTo(QSize(1, 1)) + QSize(2 * kMargin, 2 * kMargin);
}

TfrmThumbLumo::TfrmThumbLumo(const ui::TToolInputs& inputs) : QDialog(inputs.Owner), inputs_(inputs) {
  setObjectName(QStringLiteral("frmThumbLumo"));
  setModal(true);
  viewer_ = new TPGImage(this);
  viewer_->setObjectName(QStringLiteral("PGImage1"));
  viewer_->SetBorderWidth(0);
  viewer_->SetStretch(sShrinkKAR);
  viewer_->SetStretchMode(smPrecise);
  viewer_->SetCenter(true);
  viewer_->SetUseThread(false);
  viewer_->SetShowHourGlass(false);
  viewer_->SetReadWarningAction(pgwaIgnore);
}

bool TfrmThumbLumo::ShowPicture(const QString& path) {
  try {
    viewer_->LoadFromFile(QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    if (inputs_.Messages)
      inputs_.Messages->Show(parentWidget(), platform::TMessageKind::Error, QString::fromUtf8(e.what()));
    return false;
  }
  setWindowTitle(QFileInfo(path).fileName());
  const QList<QRect> screens = platform::ScreenInfo().AvailableAreas();
  // Without any screen information, a 1024x768 area is assumed.
  const QRect screen = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.front();
  const QSize client = LargeViewClientSize(QSize(viewer_->ImageWidth(), viewer_->ImageHeight()), screen);
  setFixedSize(client);
  // The viewer fills the fixed client area except the margin on every side.
  viewer_->SetBounds(kMargin, kMargin, client.width() - 2 * kMargin, client.height() - 2 * kMargin);
  return true;
}

void TfrmThumbLumo::Present(const ui::TToolInputs& inputs) {
  inputs_ = inputs;
  const QString path = !inputs.SelectedFiles.isEmpty() ? inputs.SelectedFiles.front() : inputs.CurrentFile;
  // Without a path, or when loading fails, the dialog is never run.
  if (path.isEmpty() || !ShowPicture(path)) return;
  exec();
}

}  // namespace lumora::tools
