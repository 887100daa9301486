/*
 * Every modal step of the editor goes through one TEditorDialogs object: running a dialog, asking
 * for a file name, printing and grabbing the screen. Each of these methods passes the call on to
 * Qt or a shared helper and reduces the outcome to a bool, an empty-or-not path or a grab.
 * EditorDialogs() returns the object installed by SetEditorDialogs when there is one, and
 * otherwise a built-in instance, so another object can take over every one of these steps at once.
 */
#include "editor/editor_dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QPrinter>

#include "editor/editor_texts.h"
#include "editor/save_options_form.h"
#include "imaging/dialogs/run_filter_dialog.h"
#include "imaging/widgets/pg_draw.h"
#include "imaging/widgets/pg_file_dialogs.h"
#include "printing/print_device.h"

namespace lumora::editor {

// Only Accepted counts, so a cancelled or closed dialog gives false and the caller returns without
// changing the picture.
bool TEditorDialogs::Run(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

bool TEditorDialogs::RunFilter(TFilterDialog& dialog, TPixelGraphic& picture, QWidget* owner) {
  return ExecuteFilterDialog(dialog, picture, owner);
}

QString TEditorDialogs::AskOpenFileName(TPGOpenDialog& dialog) {
  // An empty path means cancelled, and Open1Click returns on it.
  if (!dialog.Execute() || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString TEditorDialogs::AskSaveFileName(TPGSaveDialog& dialog) { return dialog.Execute() ? dialog.FileName() : QString(); }

QString TEditorDialogs::AskGifFileName(QWidget* owner, const QString& folder) {
  QFileDialog dialog(owner, texts::kGifExportTitle, folder, texts::kGifFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets ".gif" added.
  dialog.setDefaultSuffix(QStringLiteral("gif"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void TEditorDialogs::SaveOptions(QWidget* owner) { SaveOptions1Click(owner); }

bool TEditorDialogs::Print(const TPixelGraphic& picture, QWidget* owner) {
  QPrinter printer(QPrinter::HighResolution);
  return PrintPicture(picture, printer, true, owner);
}

platform::TScreenGrab TEditorDialogs::GrabScreen() { return platform::GrabScreen(); }

bool PrintPicture(const TPixelGraphic& picture, QPrinter& printer, bool askFirst, QWidget* owner) {
  // The picture is landscape only when it is wider than tall, so a square picture prints in
  // portrait.
  const bool landscape = picture.Width() > picture.Height();
  printing::SystemPrintDevice()->Configure(
      printer, landscape ? printing::TPrinterOrientation::poLandscape : printing::TPrinterOrientation::poPortrait);
  return PrintPixelGraphic(picture, printer, askFirst, true, owner, texts::kEditorTitle);
}

namespace {
// Built on first use; it holds a share of the installed object, which keeps it alive until it is
// replaced.
std::shared_ptr<TEditorDialogs>& Installed() {
  static std::shared_ptr<TEditorDialogs> dialogs;
  return dialogs;
}
}  // namespace

TEditorDialogs& EditorDialogs() {
  static TEditorDialogs real;
  // Installing nullptr goes back to the built-in instance.
  return Installed() ? *Installed() : real;
}

void SetEditorDialogs(std::shared_ptr<TEditorDialogs> dialogs) { Installed() = std::move(dialogs); }

}  // namespace lumora::editor
