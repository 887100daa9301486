/*
 * Holds the process-wide dialog provider that the file operations ask through, and the default
 * provider, which opens each real dialog modally.
 */
#include "browser/file_dialogs.h"

#include "browser/add_folder_dialog.h"
#include "browser/rename_dialog.h"

namespace lumora::browser {
namespace {
std::shared_ptr<TFileDialogs>& Installed() {
  // Created on first use; SetFileDialogs replaces it, and a null argument restores a fresh default
  // provider.
  static std::shared_ptr<TFileDialogs> dialogs = std::make_shared<TFileDialogs>();
  return dialogs;
}
}  // namespace

bool TFileDialogs::AskRename(QWidget* parent, const QString& oldName, QString& newName) {
  // A new dialog is built for each call and destroyed when Ask returns.
  TfRename dialog(parent);
  return dialog.Ask(oldName, newName);
}

bool TFileDialogs::AskNewFolder(QWidget* parent, const QString& folder, QString& name) {
  TfDirAdd dialog(parent);
  return dialog.Ask(folder, name);
}

bool TFileDialogs::AskAttributes(QWidget* parent, const TAttributesView& view, int& bits) {
  TFileAttrForm dialog(parent);
  return dialog.Ask(view, bits);
}

TFileDialogs& FileDialogs() { return *Installed(); }
void SetFileDialogs(std::shared_ptr<TFileDialogs> dialogs) {
  Installed() = dialogs ? std::move(dialogs) : std::make_shared<TFileDialogs>();
}

}  // namespace lumora::browser
