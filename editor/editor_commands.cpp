// The editor's commands: what each menu item and tool button does to the picture.
#include <QCheckBox>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include <cstring>
#include <exception>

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
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/safe_file.h"
#include "imaging/dialogs/border_dialog.h"
#include "imaging/dialogs/effect_dialog.h"
#include "imaging/dialogs/effect_dialog_rules.h"
#include "imaging/dialogs/effect_texts.h"
#include "imaging/dialogs/gaussian_blur_dialog.h"
#include "imaging/dialogs/radial_dialog.h"
#include "imaging/dialogs/red_eye_dialog.h"
#include "imaging/dialogs/run_filter_dialog.h"
#include "imaging/processing/crop.h"
#include "imaging/processing/frames.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/picture_job.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/stylize.h"
#include "imaging/widgets/pg_file_dialogs.h"
#include "imaging/widgets/pg_image.h"
#include "platform/color_dialog.h"
#include "platform/message_box.h"
#include "platform/preferences.h"
#include "platform/screen_capture.h"
#include "platform/settings.h"
#include "platform/wait_cursor.h"
#include "ui/status_bar.h"

namespace lumora::editor {
namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A colour reduction on the worker reports its rows to the job's gauge and Stop.
TConversionProgress JobProgress(TJobControl& control) {
  TConversionProgress progress;
  progress.OnProgress = control.ProgressHandler();
  return progress;
}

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
  if (Working() || !ConfirmDiscard()) return;
  viewer_->TakePixelGraphic(nullptr);
  pictureFile_.clear();
  modified_ = false;
  history_.ForgetSaved();  // the copies are not what the file holds
}

void TfrmAcquire::Open1Click() {
  if (Working() || !ConfirmDiscard()) return;
  viewer_->SetSelection(false);
  TPGOpenDialog dialog(this);
  if (!inputs_.Folder.isEmpty()) dialog.setDirectory(inputs_.Folder);
  const QString path = EditorDialogs().AskOpenFileName(dialog);
  if (path.isEmpty()) return;
  viewer_->SetZoomFactor(1.0);
  // A file that cannot be read leaves the shown picture, and the error says why.
  LoadOnWorker(path, {});
}

// A picture that came from a file goes back to it, in the format its name gives, with
// the save options as last set; a new or captured picture asks for a name, and so does
// one whose format the program cannot write.
void TfrmAcquire::Save1Click() {
  if (viewer_->IsEmpty() || Working()) return;
  if (pictureFile_.isEmpty() || !HasWriterFor(pictureFile_.toStdString())) {
    SaveAs1Click();
    return;
  }
  SaveTo(pictureFile_);
}

void TfrmAcquire::SaveAs1Click() {
  if (viewer_->IsEmpty() || Working()) return;
  TPGSaveDialog dialog(this);
  dialog.setWindowTitle(texts::kSaveTitle);
  dialog.StretchMode = smFast;
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (!inputs_.Folder.isEmpty()) dialog.setDirectory(inputs_.Folder);
  dialog.SetFileName(saveName_);
  const QString path = EditorDialogs().AskSaveFileName(dialog);
  if (!path.isEmpty()) SaveTo(path);
}

void TfrmAcquire::SaveTo(const QString& path) {
  // The worker writes a copy, so the shown picture is only read while the window paints.
  Work(
      [file = path.toStdString(), action = viewer_->SaveColorResWarningAction()](
          const TPixelGraphic& shown, TJobControl& control) -> std::unique_ptr<TPixelGraphic> {
        TPixelGraphic copy;
        copy.Assign(&shown);
        copy.SaveColorResWarningAction = action;
        control.Watch(copy);
        // Written to a temporary file and renamed over the target only when complete, so a
        // failure or a Stop (writers do not all stop early) leaves the file as it was.
        WriteFileSafely(file, [&](TStream& stream) {
          copy.SaveToStreamEx(stream, FileExtensionLower(file));
          if (control.StopRequested()) throw EPGAborted(PGMessage(msgAborted));
        });
        return nullptr;
      },
      {}, false,
      [this, path] {
        saveName_ = path;
        pictureFile_ = path;
        modified_ = false;
        history_.ForgetSaved();  // the file now holds the shown picture
        if (inputs_.Browser) inputs_.Browser->RelistFolder();
      });
}

void TfrmAcquire::SaveOptions1Click() { EditorDialogs().SaveOptions(this); }

void TfrmAcquire::ExportasGif89a1Click() {
  const TPixelGraphic* shown = viewer_->PeekPixelGraphic();
  if (!shown || Working()) return;
  if (shown->BitCount() <= 8) {
    SaveGif(*shown);
    return;
  }
  Show(texts::kGifColors);
  // 252 colours made for the picture and the 16 system colours, dithered; the reduction
  // runs on the worker and the file is asked for once it is ready.
  Work(
      [](const TPixelGraphic& source, TJobControl& control) {
        return ConvertColorResolution(source, OptimizedPaletteConversion(8), JobProgress(control));
      },
      [this](std::unique_ptr<TPixelGraphic> reduced) { SaveGif(*reduced); }, false);
}

void TfrmAcquire::SaveGif(const TPixelGraphic& bitmap) {
  const QString path = EditorDialogs().AskGifFileName(this, inputs_.Folder);
  if (path.isEmpty()) return;
  if (SaveBitmapAsGIF(path.toStdString(), bitmap, false, 0, false)) {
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
  if (Working()) return;
  const bool asks = modified_ && !viewer_->IsEmpty();
  if (!ConfirmDiscard()) return;
  if (!asks) {
    CaptureScreen();
    return;
  }
  // The question's box has just closed: the windows it covered repaint before the grab,
  // so the box is not in the picture.
  capturePending_ = true;
  UpdateCommands();
  QTimer::singleShot(kCaptureSettleMs, this, [this] {
    if (!capturePending_) return;  // another file came meanwhile
    capturePending_ = false;
    UpdateCommands();
    CaptureScreen();
  });
}

void TfrmAcquire::CaptureScreen() {
  const platform::TScreenGrab grab = EditorDialogs().GrabScreen();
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
  Change(texts::kUndoRotate, [angle](const TPixelGraphic& source, TJobControl& control) {
    auto turned = SameKindAs(source, 0, 0);
    control.Watch(*turned);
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
  ChangeCopy(texts::kUndoFlipHorizontal, [](TPixelGraphic& image, const TPixelGraphic&) { image.MirrorHorizontal(); });
}

void TfrmAcquire::FlipVertical1Click() {
  ChangeCopy(texts::kUndoFlipVertical, [](TPixelGraphic& image, const TPixelGraphic&) { image.MirrorVertical(); });
}

void TfrmAcquire::Crop1Click() {
  if (viewer_->IsEmpty()) return;
  const auto area =
      SelectedArea(viewer_->Selection(), viewer_->SelectionBounds(), viewer_->ImageWidth(), viewer_->ImageHeight());
  if (!area) {
    Show(texts::kSelectAreaFirst);
    return;
  }
  // The same crop as lumora-cli --crop: raw values, the palette and the settings kept.
  ChangeCopy(texts::kUndoCrop, [rect = *area](TPixelGraphic& image, const TPixelGraphic&) { ApplyCrop(image, rect); });
  viewer_->SetSelection(false);
}

void TfrmAcquire::DropShadow1Click() {
  ChangeCopy(Text(effect_texts::kDropShadowUndo),
             [](TPixelGraphic& image, const TPixelGraphic&) { DropShadow(image); });
}

void TfrmAcquire::WhiteDS1Click() {
  ChangeCopy(Text(effect_texts::kWhiteBorderUndo),
             [](TPixelGraphic& image, const TPixelGraphic&) { WhiteBorder(image); });
}

void TfrmAcquire::Bevel1Click() {
  ChangeCopy(Text(effect_texts::kBevelUndo), [](TPixelGraphic& image, const TPixelGraphic&) {
    MakeTrueColor(image);
    Bevel(image, EditorBevelDepth(image.Width()));
  });
}

void TfrmAcquire::Gradient1Click() {
  if (viewer_->IsEmpty()) return;
  if (!borderDialog_) {
    borderDialog_ = new TBorderDialog(
        [](TColor current, QWidget* parent) -> std::optional<TColor> {
          const auto c = platform::AskColor(QColor(GetRValue(current), GetGValue(current), GetBValue(current)), parent);
          if (!c) return std::nullopt;
          return RGBColor(c->red(), c->green(), c->blue());
        },
        this);
  }
  TBorderDialog& dialog = *borderDialog_;
  if (!EditorDialogs().Run(dialog)) return;
  const auto width = dialog.FrameWidth();
  if (!width) {
    Show(texts::kNotAnInteger.arg(dialog.WidthEdit()->text()));
    return;
  }
  Change(Text(effect_texts::kGradientUndo), [shape = dialog.Shape(), width = *width, color = dialog.Color()](
                                                const TPixelGraphic& source, TJobControl& control) {
    auto framed = SameKindAs(source, source.Width(), source.Height());
    control.Watch(*framed);
    GradientFrame(*framed, shape, width, source, color);
    return framed;
  });
}

void TfrmAcquire::ChangeColorResolution1Click() {
  if (viewer_->IsEmpty()) return;
  if (!colorRezDialog_) colorRezDialog_ = new TfrmColorRez(this);
  TfrmColorRez& dialog = *colorRezDialog_;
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
  Change(texts::kUndoColorResolution, [conversion](const TPixelGraphic& source, TJobControl& control) {
    return ConvertColorResolution(source, conversion, JobProgress(control));
  });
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
  Change(texts::kUndoResize, [w = *w, h = *h](const TPixelGraphic& source, TJobControl& control) {
    auto resized = SameKindAs(source, w, h);
    control.Watch(*resized);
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
      [this](const QString& text) { Show(text); }, [this](int topic) { ShowHelp(topic); }};
  TRadialDialog dialog(*viewer_->PeekPixelGraphic(), services, this);
  if (!EditorDialogs().Run(dialog)) return;
  // The dialog has made the adjusted picture already.
  auto adjusted = std::make_unique<TPixelGraphic>();
  if (dialog.TakeAdjusted(*adjusted)) ChangeTo(Text(effect_texts::kRadialUndo), std::move(adjusted));
}

// ---- Filters ----

void TfrmAcquire::FilterCommand(const char* filterName, const QString& undoName) {
  if (viewer_->IsEmpty()) return;
  // One dialog of each filter for the editor's life: it shows the values of its last OK.
  TFilterDialog*& dialog = filterDialogs_[filterName];
  if (!dialog) {
    dialog = MakeFilterDialog(filterName).release();
    if (!dialog) return;
    dialog->setParent(this);
  }
  if (!EditorDialogs().RunFilter(*dialog, *viewer_->PixelGraphic(), this)) return;
  repaint();
  // A point filter changes the copy in place; a kernel reads the shown picture and writes
  // the copy, which keeps the picture's colour resolution.
  std::shared_ptr<TPGFilter> filter = CreateFilter(dialog->Entry(), dialog->Values());
  ChangeCopy(undoName, [filter](TPixelGraphic& image, const TPixelGraphic& shown) {
    image.ApplyFilter(*filter, filter->IsPointFilter() ? image : shown);
  });
}

void TfrmAcquire::RedEyeReduction1Click() {
  if (viewer_->IsEmpty()) return;
  const auto eye =
      SelectedArea(viewer_->Selection(), viewer_->SelectionBounds(), viewer_->ImageWidth(), viewer_->ImageHeight());
  if (!eye) {
    Show(Text(effect_texts::kSelectEyeArea));
    return;
  }
  const int left = eye->Left, top = eye->Top, w = eye->Width, h = eye->Height;
  TPixelGraphic area;
  area.Allocate(w, h, 3);
  area.CopyRectFrom(0, 0, *viewer_->PeekPixelGraphic(), left, top, w, h);
  TRedEyeDialog dialog(area, this);
  if (!EditorDialogs().Run(dialog)) return;
  auto corrected = std::make_shared<TPixelGraphic>();
  corrected->Assign(&dialog.Corrected());
  ChangeCopy(Text(effect_texts::kRedEyeUndo), [corrected, left, top, w, h](TPixelGraphic& image, const TPixelGraphic&) {
    image.CopyRectFrom(left, top, *corrected, 0, 0, w, h);
  });
}

void TfrmAcquire::GaussianBlur1Click() {
  if (viewer_->IsEmpty()) return;
  if (!gaussianDialog_) gaussianDialog_ = new TGaussianBlurDialog(this);
  TGaussianBlurDialog& dialog = *gaussianDialog_;
  if (!EditorDialogs().Run(dialog)) return;
  repaint();
  ChangeCopy(Text(effect_texts::kGaussianUndo),
             [sigma = dialog.Sigma()](TPixelGraphic& image, const TPixelGraphic&) { GaussianBlur(image, sigma); });
}

// Fisheye and Swirl ask for their amount in the effect dialog, at the default amount.
void TfrmAcquire::Fisheye1Click(int tag) {
  if (tag == 1 || tag == 2) {
    SprayPaint1Click(int(tag == 1 ? TDialogEffect::Fisheye : TDialogEffect::Swirl));
    return;
  }
  ChangeCopy(Text(effect_texts::kEmboss), [](TPixelGraphic& image, const TPixelGraphic&) { ApplyEmboss(image); });
}

void TfrmAcquire::SprayPaint1Click(int tag) {
  if (viewer_->IsEmpty() || tag < 1 || tag > int(TDialogEffect::Swirl)) return;
  const auto effect = TDialogEffect(tag);
  TEffectDialog*& kept = effectDialogs_[tag];
  if (kept) kept->SetPicture(*viewer_->PeekPixelGraphic());
  else kept = new TEffectDialog(*viewer_->PeekPixelGraphic(), effect, this);
  TEffectDialog& dialog = *kept;
  if (!EditorDialogs().Run(dialog)) return;
  // The effect's entry and values go to the worker; the dialog stays with the window.
  ChangeCopy(Text(DialogEffectCaption(effect)),
             [entry = &dialog.Entry(), values = dialog.Values()](TPixelGraphic& image, const TPixelGraphic&) {
               entry->apply(image, values);
             });
}

void TfrmAcquire::PencilDraw1Click() {
  Change(texts::kUndoPencil, [](const TPixelGraphic& source, TJobControl& control) {
    auto drawing = std::make_unique<TPixelGraphic>();
    control.Watch(*drawing);
    PencilDrawing(*drawing, source, TPencilParams{});
    return drawing;
  });
}

void TfrmAcquire::Posterize1Click() {
  Change(texts::kUndoPosterize, [](const TPixelGraphic& source, TJobControl& control) {
    auto poster = std::make_unique<TPixelGraphic>();
    control.Watch(*poster);
    Posterize(*poster, source, TPosterizeParams{});
    return poster;
  });
}

void TfrmAcquire::Antique1Click() {
  ChangeCopy(texts::kUndoGreyscale, [](TPixelGraphic& image, const TPixelGraphic&) { ApplyAntique(image); });
}

}  // namespace lumora::editor
