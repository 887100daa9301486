#pragma once
// "GIF Transparency Selector": the picture fitted into the dialog; the colour under the
// pointer shows in the status bar, and a click on the picture chooses it and closes the
// dialog. Closing it any other way chooses nothing.
#include <QDialog>

#include <memory>
#include <optional>

#include "imaging/core/pg_types.h"
#include "ui/tool_window.h"

class QLabel;

namespace lumora {
class TPGImage;
class TPixelGraphic;
}  // namespace lumora

namespace lumora::ui {
class TStatusBar;
}

namespace lumora::tools {

class TfrmGIFTrans : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmGIFTrans(const ui::TToolInputs& inputs);
  // Runs the dialog over the picture given to SetPicture.
  void Present(const ui::TToolInputs& inputs);

  // A copy of the picture goes into the viewer.
  void SetPicture(const TPixelGraphic& picture);
  // The colour clicked in the last run, or nothing when it was closed without a click.
  std::optional<TColor> ChosenColor() const { return chosen_; }
  // SetPicture, run the dialog, ChosenColor.
  std::optional<TColor> ChooseColor(const TPixelGraphic& picture);

  TPGImage* Viewer() const { return viewer_; }
  ui::TStatusBar* StatusBar() const { return statusBar_; }

 private:
  std::optional<TColor> ColorAt(QPoint boxPoint) const;
  void PointerMoved(QPoint boxPoint);
  void Clicked(QPoint boxPoint);

  QLabel* prompt_ = nullptr;
  TPGImage* viewer_ = nullptr;
  ui::TStatusBar* statusBar_ = nullptr;
  std::optional<TColor> chosen_;
};

}  // namespace lumora::tools
