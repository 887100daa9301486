#pragma once
// The three small dialogs of the file operations behind one seam, so tests answer them
// with scripted replies: rename ("Rename File"), add folder ("Add New Folder") and
// attributes ("File attributes").
#include <QString>

#include <memory>

#include "browser/file_attributes_dialog.h"

class QWidget;

namespace lumora::browser {

class TFileDialogs {
 public:
  virtual ~TFileDialogs() = default;
  virtual bool AskRename(QWidget* parent, const QString& oldName, QString& newName);
  virtual bool AskNewFolder(QWidget* parent, const QString& folder, QString& name);
  virtual bool AskAttributes(QWidget* parent, const TAttributesView& view, int& bits);
};

// Answers every dialog from its fields and records what was asked.
class TScriptedFileDialogs : public TFileDialogs {
 public:
  bool AskRename(QWidget*, const QString& oldName, QString& newName) override {
    asked << oldName;
    newName = answer;
    return accept;
  }
  bool AskNewFolder(QWidget*, const QString& folder, QString& name) override {
    asked << folder;
    name = answer;
    return accept;
  }
  bool AskAttributes(QWidget*, const TAttributesView& view, int& out) override {
    shownAttributes = view;
    out = bits;
    return accept;
  }
  QString answer;
  int bits = 0;
  bool accept = true;
  QStringList asked;
  TAttributesView shownAttributes;
};

TFileDialogs& FileDialogs();
void SetFileDialogs(std::shared_ptr<TFileDialogs> dialogs);  // nullptr: the real dialogs

}  // namespace lumora::browser
