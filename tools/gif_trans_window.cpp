/*
 * A modal dialog shows a picture fitted to its box and lets the user pick a colour from it. Moving
 * the pointer over the picture writes the R, G and B of the pixel under it into three status
 * panels. A left-button release on the picture stores that colour and accepts the dialog.
 * ChooseColor sets the picture, runs the dialog through Present and returns the stored colour, or
 * nothing when the dialog closes without such a click.
 */
#include "tools/gif_trans_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_image.h"
#include "tools/gif_trans_rules.h"
#include "tools/tools_texts.h"
#include "ui/status_bar.h"

namespace lumora::tools {
namespace {

constexpr int kPanelWidth = 60;

}  // namespace

TfrmGIFTrans::TfrmGIFTrans(const ui::TToolInputs& inputs) : QDialog(inputs.Owner) {
  setObjectName(QStringLiteral("frmGIFTrans"));
  setWindowTitle(texts::kGifTransTitle);
  setModal(true);
  resize(420, 360);
  prompt_ = new QLabel(texts::kGifTransPrompt, this);
  prompt_->setObjectName(QStringLiteral("Panel1"));
  prompt_->setAlignment(Qt::AlignCenter);
  prompt_->setFrameShape(QFrame::Panel);
  prompt_->setFrameShadow(QFrame::Raised);
  prompt_->setMinimumHeight(28);
  viewer_ = new TPGImage(this);
  viewer_->setObjectName(QStringLiteral("PGImage1"));
  viewer_->SetStretch(sAlwaysKAR);
  viewer_->SetCenter(true);
  viewer_->SetDither(false);
  viewer_->SetUseThread(false);
  viewer_->SetShowHourGlass(false);
  viewer_->PicBoxOnMouseMove = [this](TPGImage&, QMouseEvent&, QPoint boxPoint) { PointerMoved(boxPoint); };
  viewer_->PicBoxOnMouseUp = [this](TPGImage&, QMouseEvent& event, QPoint boxPoint) {
    if (event.button() == Qt::LeftButton) Clicked(boxPoint);
  };
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  statusBar_ = new ui::TStatusBar({{kPanelWidth, left}, {kPanelWidth, left}, {kPanelWidth, left}}, this);
  statusBar_->setObjectName(QStringLiteral("StatusBar1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(prompt_);
  layout->addWidget(viewer_, 1);
  layout->addWidget(statusBar_);
}

void TfrmGIFTrans::Present(const ui::TToolInputs&) {
  // The colour is reset before each run so that cancelling does not return a colour from an
  // earlier run, and the panels are blanked for the same reason.
  chosen_.reset();
  for (int i = 0; i < statusBar_->PanelCount(); ++i) statusBar_->SetPanelText(i, QString());
  exec();
}

void TfrmGIFTrans::SetPicture(const TPixelGraphic& picture) { viewer_->AssignPixelGraphic(&picture); }

std::optional<TColor> TfrmGIFTrans::ChooseColor(const TPixelGraphic& picture) {
  SetPicture(picture);
  // Present ignores its inputs, so an empty set is enough.
  Present({});
  return chosen_;
}

// Hover and click both go through this, so they always agree on the pixel.
std::optional<TColor> TfrmGIFTrans::ColorAt(QPoint boxPoint) const {
  const TPixelGraphic* picture = viewer_->PeekPixelGraphic();
  if (!picture) return std::nullopt;
  // Only the box's size is needed, because boxPoint is already in picture-box coordinates.
  const QRect box = viewer_->PicBoxRect();
  const auto pixel = PixelUnder(boxPoint, box.size(), QSize(viewer_->ImageWidth(), viewer_->ImageHeight()));
  if (!pixel) return std::nullopt;
  return picture->GetRGBPixel(pixel->x(), pixel->y());
}

void TfrmGIFTrans::PointerMoved(QPoint boxPoint) {
  const auto color = ColorAt(boxPoint);
  if (!color) return;  // over the margins around the picture: nothing changes
  const auto panels = ColorPanelTexts(*color);
  for (int i = 0; i < 3; ++i) statusBar_->SetPanelText(i, panels[std::size_t(i)]);
}

void TfrmGIFTrans::Clicked(QPoint boxPoint) {
  const auto color = ColorAt(boxPoint);
  if (!color) return;
  // Only a release over the picture itself chooses a colour; one over the margins leaves the
  // dialog open.
  chosen_ = color;
  accept();
}

}  // namespace lumora::tools
