// The editor's commands: what each menu item and tool button does to the picture.
#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QFileInfo>
#include <QImage>
#include <QSlider>

#include <cstring>

#include "editor/color_resolution_dialog.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_rules.h"
#include "editor/editor_texts.h"
#include "editor/editor_window.h"
#include "editor/resize_dialog.h"
#include "editor/rotate_dialog.h"
#include "editor/screen_picture.h"
#include "imaging/codecs/gif_writer.h"
#include "imaging/core/color_conversion.h"
#include "imaging/core/color_resolution.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/crop.h"
#include "imaging/dialogs/effect_dialog_rules.h"
#include "imaging/dialogs/effect_texts.h"
#include "imaging/processing/frames.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/stylize.h"
#include "imaging/dialogs/border_dialog.h"
#include "imaging/dialogs/effect_dialog.h"
#include "imaging/dialogs/gaussian_blur_dialog.h"
#include "imaging/widgets/pg_file_dialogs.h"
#include "imaging/widgets/pg_image.h"
#include "imaging/dialogs/radial_dialog.h"
#include "imaging/dialogs/red_eye_dialog.h"
#include "imaging/dialogs/run_filter_dialog.h"
#include "platform/color_dialog.h"
#include "platform/message_box.h"
#include "platform/screen_capture.h"
#include "platform/settings.h"
#include "platform/wait_cursor.h"
#include "ui/status_bar.h"

namespace lumora::editor {
namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A new picture of the given size with the source's colour resolution and palette.
std::unique_ptr<TPixelGraphic> SameKindAs(const TPixelGraphic& source, int width, int height) {
  auto image = std::make_unique<TPixelGraphic>();
  image->Allocate(width, height, source.BitCountNum());
  if (source.BitCount() != 24) image->CopyPalette(source);
  return image;
}

}  // namespace

// ---- File ----

void TfrmAcquire::New1Click() {
  if (!ConfirmDiscard()) return;
  viewer_->TakePixelGraphic(nullptr);
  pictureFile_.clear();
  modified_ = false;
}

void TfrmAcquire::Open1Click() {
  if (!ConfirmDiscard()) return;
  viewer_->SetSelection(false);
  TPGOpenDialog dialog(this);
  if (!inputs_.Folder.isEmpty()) dialog.setDirectory(inputs_.Folder);
  const QString path = EditorDialogs().AskOpenFileName(dialog);
  if (path.isEmpty()) return;
  zoomTenths_ = 10;
  viewer_->SetZoomFactor(1.0);
  QString error;
  if (!LoadFile(path, &error)) {
    Messages().Show(this, platform::TMessageKind::Error, error.isEmpty() ? texts::kCantEdit + path : error);
    return;
  }
  saveName_ = path;
}

void TfrmAcquire::SaveAs1Click() {
  if (viewer_->IsEmpty()) return;
  TPGSaveDialog dialog(this);
  dialog.setWindowTitle(texts::kSaveTitle);
  dialog.StretchMode = smFast;
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (!inputs_.Folder.isEmpty()) dialog.setDirectory(inputs_.Folder);
  dialog.SetFileName(saveName_);
  const QString path = EditorDialogs().AskSaveFileName(dialog);
  if (path.isEmpty()) return;
  try {
    platform::WaitCursor wait;
    // Written to a temporary file and renamed over the target only when complete.
    viewer_->SaveToFile(path.toStdString());
  } catch (const std::exception& e) {
    Messages().Show(this, platform::TMessageKind::Error, QString::fromStdString(e.what()));
    return;
  }
  saveName_ = path;
  pictureFile_ = path;
  modified_ = false;
  if (inputs_.Browser) inputs_.Browser->RelistFolder();
}

void TfrmAcquire::SaveOptions1Click() { EditorDialogs().SaveOptions(this); }

void TfrmAcquire::ExportasGif89a1Click() {
  const TPixelGraphic* shown = viewer_->PeekPixelGraphic();
  if (!shown) return;
  auto bitmap = std::make_unique<TPixelGraphic>();
  if (shown->BitCount() <= 8) {
    bitmap->Assign(shown);
  } else {
    Show(texts::kGifColors);
    platform::WaitCursor wait;
    bitmap->Allocate(shown->Width(), shown->Height(), 2);
    OptimizePalette(*bitmap, *shown, 252, true);
    bitmap->Dither = true;
    bitmap->SetRGBWeighting(true);
    bitmap->StretchFrom(*shown);
  }
  const QString path = EditorDialogs().AskGifFileName(this, inputs_.Folder);
  if (path.isEmpty()) return;
  if (SaveBitmapAsGIF(path.toStdString(), *bitmap, false, 0, false)) {
    if (inputs_.Browser) inputs_.Browser->RelistFolder();
  } else {
    Messages().Show(this, platform::TMessageKind::Error,
                    texts::kGifExportError + QString::number(GIFWriteError()) + QStringLiteral(")"));
  }
}

void TfrmAcquire::Print1Click() {
  const TPixelGraphic* shown = viewer_->PeekPixelGraphic();
  if (!shown) return;
  EditorDialogs().Print(*shown, this);
}

void TfrmAcquire::Quit1Click() { hide(); }

void TfrmAcquire::tbScreenCaptureClick() {
  if (!ConfirmDiscard()) return;
  const platform::TScreenGrab grab = platform::GrabScreen();
  if (grab.Image.isNull()) {
    Messages().Show(this, platform::TMessageKind::Error, grab.Failure);
    return;
  }
  std::unique_ptr<TPixelGraphic> picture;
  try {
    platform::WaitCursor wait;
    picture = PictureOfScreen(grab.Image, grab.Depth);
  } catch (const std::exception& e) {
    Messages().Show(this, platform::TMessageKind::Error, QString::fromStdString(e.what()));
    return;
  }
  viewer_->TakePixelGraphic(std::move(picture));
  saveName_.clear();
  pictureFile_.clear();
  modified_ = true;  // nothing of it is saved yet
}

// ---- Image ----

void TfrmAcquire::Rotate(double angle) {
  ChangeTo(texts::kUndoRotate, [&] {
    const TPixelGraphic& source = *viewer_->PeekPixelGraphic();
    auto turned = SameKindAs(source, 0, 0);
    turned->RotateFrom(source, angle, true);
    return turned;
  });
}

void TfrmAcquire::N180Degrees1Click() { Rotate(180); }
void TfrmAcquire::N90DegreesCW1Click() { Rotate(90); }
void TfrmAcquire::N90DegreesCCW1Click() { Rotate(270); }

void TfrmAcquire::Arbitrary1Click() {
  if (viewer_->IsEmpty()) return;
  TRotateDialog dialog(this);
  if (!EditorDialogs().Run(dialog)) return;
  const auto angle = dialog.Angle();
  if (!angle) {
    Show(texts::kNotAFloat.arg(dialog.AngleEdit()->text()));
    return;
  }
  Rotate(*angle);
}

void TfrmAcquire::FlipHorizontal1Click() {
  Change(texts::kUndoFlipHorizontal, [&] {
    viewer_->PixelGraphic()->MirrorHorizontal();
    return true;
  });
}

void TfrmAcquire::FlipVertical1Click() {
  Change(texts::kUndoFlipVertical, [&] {
    viewer_->PixelGraphic()->MirrorVertical();
    return true;
  });
}

void TfrmAcquire::Crop1Click() {
  if (viewer_->IsEmpty()) return;
  if (!viewer_->Selection()) {
    Show(texts::kSelectAreaFirst);
    return;
  }
  const int left = viewer_->SelectionLeft(), top = viewer_->SelectionTop();
  const int w = viewer_->SelectionWidth(), h = viewer_->SelectionHeight();
  // The same crop as lumora-cli --crop: raw values, the palette and the settings kept.
  Change(texts::kUndoCrop, [&] {
    ApplyCrop(*viewer_->PixelGraphic(), TCropRect{left, top, w, h});
    return true;
  });
  viewer_->SetSelection(false);
}

void TfrmAcquire::DropShadow1Click() {
  Change(Text(effect_texts::kDropShadowUndo), [&] {
    DropShadow(*viewer_->PixelGraphic());
    return true;
  });
}

void TfrmAcquire::WhiteDS1Click() {
  Change(Text(effect_texts::kWhiteBorderUndo), [&] {
    WhiteBorder(*viewer_->PixelGraphic());
    return true;
  });
}

void TfrmAcquire::Bevel1Click() {
  Change(Text(effect_texts::kBevelUndo), [&] {
    TPixelGraphic& image = *viewer_->PixelGraphic();
    MakeTrueColor(image);
    Bevel(image, EditorBevelDepth(image.Width()));
    return true;
  });
}

void TfrmAcquire::Gradient1Click() {
  if (viewer_->IsEmpty()) return;
  TBorderDialog dialog(
      [](TColor current, QWidget* parent) -> std::optional<TColor> {
        const auto c = platform::AskColor(QColor(GetRValue(current), GetGValue(current), GetBValue(current)), parent);
        if (!c) return std::nullopt;
        return RGBColor(c->red(), c->green(), c->blue());
      },
      this);
  if (!EditorDialogs().Run(dialog)) return;
  const auto width = dialog.FrameWidth();
  if (!width) {
    Show(texts::kNotAnInteger.arg(dialog.WidthEdit()->text()));
    return;
  }
  ChangeTo(Text(effect_texts::kGradientUndo), [&] {
    const TPixelGraphic& source = *viewer_->PeekPixelGraphic();
    auto framed = SameKindAs(source, source.Width(), source.Height());
    GradientFrame(*framed, dialog.Shape(), *width, source, dialog.Color());
    return framed;
  });
}

void TfrmAcquire::ChangeColorResolution1Click() {
  if (viewer_->IsEmpty()) return;
  TfrmColorRez dialog(this);
  if (!EditorDialogs().Run(dialog)) return;
  const TColorRezPlan plan = dialog.Plan();
  TColorConversion conversion = FixedPaletteConversion(plan.BitCount, plan.Palette);
  if (plan.Palette == pNone) {
    conversion.Palette = TPaletteChoice::kOptimized;
    conversion.OptimizedCount = plan.OptimizedCount;
    conversion.WithSystemColors = plan.WithSystemColors;
  }
  conversion.Dither = dialog.Dithering()->isChecked();
  conversion.RGBWeighting = dialog.RGBWeighting()->isChecked();
  // The undo copy is kept only once the new picture is ready.
  ChangeTo(texts::kUndoColorResolution,
           [&] { return ConvertColorResolution(*viewer_->PeekPixelGraphic(), conversion); });
}

void TfrmAcquire::Resize1Click() {
  if (viewer_->IsEmpty()) return;
  TResizeDialog dialog(viewer_->ImageWidth(), viewer_->ImageHeight(), this);
  if (!EditorDialogs().Run(dialog)) return;
  const auto w = dialog.NewWidth(), h = dialog.NewHeight();
  if (!w || !h) {
    Show(texts::kNotAnInteger.arg(!w ? dialog.WidthEdit()->text() : dialog.HeightEdit()->text()));
    return;
  }
  ChangeTo(texts::kUndoResize, [&] {
    const TPixelGraphic& source = *viewer_->PeekPixelGraphic();
    auto resized = SameKindAs(source, *w, *h);
    resized->StretchFrom(source);
    return resized;
  });
}

void TfrmAcquire::RadialAdjustment1Click() {
  if (viewer_->IsEmpty()) return;
  platform::TSettingsStore* settings = inputs_.Settings;
  TRadialDialog::TServices services{
      [settings](const QString& name) {
        return settings ? settings->Read(name) : platform::SettingsStore().Read(name);
      },
      [settings](const QString& name, const QString& text) {
        settings ? settings->Write(name, text) : platform::SettingsStore().Write(name, text);
      },
      [this](const QString& text) { Show(text); }};
  TRadialDialog dialog(*viewer_->PeekPixelGraphic(), services, this);
  if (!EditorDialogs().Run(dialog)) return;
  ChangeTo(Text(effect_texts::kRadialUndo), [&]() -> std::unique_ptr<TPixelGraphic> {
    auto adjusted = std::make_unique<TPixelGraphic>();
    if (!dialog.TakeAdjusted(*adjusted)) return nullptr;
    return adjusted;
  });
}

// ---- Filters ----

void TfrmAcquire::FilterCommand(const char* filterName, const QString& undoName) {
  if (viewer_->IsEmpty()) return;
  std::unique_ptr<TFilterDialog> dialog = MakeFilterDialog(filterName);
  if (!dialog || !EditorDialogs().RunFilter(*dialog, *viewer_->PixelGraphic(), this)) return;
  repaint();
  Change(undoName, [&] {
    ApplyFilterEntry(*viewer_->PixelGraphic(), dialog->Entry(), dialog->Values());
    return true;
  });
}

void TfrmAcquire::RedEyeReduction1Click() {
  if (viewer_->IsEmpty()) return;
  if (!viewer_->Selection()) {
    Show(Text(effect_texts::kSelectEyeArea));
    return;
  }
  const int left = viewer_->SelectionLeft(), top = viewer_->SelectionTop();
  const int w = viewer_->SelectionWidth(), h = viewer_->SelectionHeight();
  TPixelGraphic area;
  area.Allocate(w, h, 3);
  area.CopyRectFrom(0, 0, *viewer_->PeekPixelGraphic(), left, top, w, h);
  TRedEyeDialog dialog(area, this);
  if (!EditorDialogs().Run(dialog)) return;
  Change(Text(effect_texts::kRedEyeUndo), [&] {
    viewer_->PixelGraphic()->CopyRectFrom(left, top, dialog.Corrected(), 0, 0, w, h);
    return true;
  });
}

void TfrmAcquire::GaussianBlur1Click() {
  if (viewer_->IsEmpty()) return;
  TGaussianBlurDialog dialog(this);
  if (!EditorDialogs().Run(dialog)) return;
  repaint();
  const TGaussianParams params = dialog.Params();
  Change(Text(effect_texts::kGaussianUndo), [&] {
    ProgressStart();
    GaussianBlur(*viewer_->PixelGraphic(), params.Sigma, [this](int percent) { sb_->ShowGauge(1, percent); });
    ProgressEnd();
    return true;
  });
}

void TfrmAcquire::Fisheye1Click(int tag) {
  const QString name = Text(tag == 1 ? effect_texts::kFisheye : tag == 2 ? effect_texts::kSwirl : effect_texts::kEmboss);
  Change(name, [&] {
    TPixelGraphic& image = *viewer_->PixelGraphic();
    if (tag == 1)
      ApplyFisheye(image, TFisheyeParams{});
    else if (tag == 2)
      ApplySwirl(image, TSwirlParams{});
    else
      ApplyEmboss(image);
    return true;
  });
}

void TfrmAcquire::SprayPaint1Click(int tag) {
  if (viewer_->IsEmpty() || tag < 1 || tag > 4) return;
  const auto effect = TDialogEffect(tag);
  TEffectDialog dialog(*viewer_->PeekPixelGraphic(), effect, this);
  if (!EditorDialogs().Run(dialog)) return;
  Change(Text(DialogEffectCaption(effect)), [&] {
    dialog.Entry().apply(*viewer_->PixelGraphic(), dialog.Values());
    return true;
  });
}

void TfrmAcquire::PencilDraw1Click() {
  Change(texts::kUndoPencil, [&] {
    ApplyPencilDrawing(*viewer_->PixelGraphic(), TPencilParams{});
    return true;
  });
}

void TfrmAcquire::Posterize1Click() {
  Change(texts::kUndoPosterize, [&] {
    ApplyPosterize(*viewer_->PixelGraphic(), TPosterizeParams{});
    return true;
  });
}

void TfrmAcquire::Antique1Click() {
  Change(texts::kUndoGreyscale, [&] {
    ApplyAntique(*viewer_->PixelGraphic());
    return true;
  });
}

}  // namespace lumora::editor
