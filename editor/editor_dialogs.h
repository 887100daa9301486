#pragma once
// How the editor runs its modal dialogs, file choosers, the printer and the screen grab: one
// seam, so the window's tests script the answers instead of opening dialogs.
#include <QString>

#include <memory>

#include "platform/screen_capture.h"

class QDialog;
class QPrinter;
class QWidget;

namespace lumora {
class TFilterDialog;
class TPGOpenDialog;
class TPGSaveDialog;
class TPixelGraphic;
}  // namespace lumora

namespace lumora::editor {

class TEditorDialogs {
 public:
  virtual ~TEditorDialogs() = default;
  // A dialog the editor built and filled: true for OK.
  virtual bool Run(QDialog& dialog);
  // A filter dialog, with a preview of the picture where it has one.
  virtual bool RunFilter(TFilterDialog& dialog, TPixelGraphic& picture, QWidget* owner);
  // The open and save dialogs as the editor set them up: the chosen file, "" when cancelled.
  virtual QString AskOpenFileName(TPGOpenDialog& dialog);
  virtual QString AskSaveFileName(TPGSaveDialog& dialog);
  // "GIF89a Export": the file to write, "" when cancelled.
  virtual QString AskGifFileName(QWidget* owner, const QString& folder);
  // "File Save Options".
  virtual void SaveOptions(QWidget* owner);
  // Prints the picture with the print dialog, on its own page turned to the picture's
  // orientation; false when nothing was printed.
  virtual bool Print(const TPixelGraphic& picture, QWidget* owner);
  // A copy of the whole screen (platform::GrabScreen).
  virtual platform::TScreenGrab GrabScreen();
};

// What Print does after the seam: the printer set up for the system's default printer (a
// PDF sheet where there is none), the page turned to the picture, the print dialog when
// `askFirst`; false when nothing was printed.
bool PrintPicture(const TPixelGraphic& picture, QPrinter& printer, bool askFirst, QWidget* owner);

TEditorDialogs& EditorDialogs();
void SetEditorDialogs(std::shared_ptr<TEditorDialogs> dialogs);  // nullptr: the real ones

}  // namespace lumora::editor
