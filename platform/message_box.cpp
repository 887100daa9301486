/*
 * Gives the program one replaceable message-box service: MessageBoxes returns the installed
 * implementation and creates the Qt one on first use, and SetMessageBoxes replaces it. The Qt
 * boxes are modal, show plain text, and are captioned with the application name unless a caption
 * is given.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace lumora::platform {
namespace {

QMessageBox::Icon IconFor(TMessageKind kind) {
  switch (kind) {
    case TMessageKind::Warning: return QMessageBox::Warning;
    case TMessageKind::Error: return QMessageBox::Critical;
    case TMessageKind::Question: return QMessageBox::Question;
    // Information, and any value outside the enum, fall through to the information icon.
    case TMessageKind::Information: break;
  }
  return QMessageBox::Information;
}

class TQtMessageBoxes : public TMessageBoxes {
 public:
  void Show(QWidget* parent, TMessageKind kind, const QString& text) override {
    ShowCaptioned(parent, kind, QApplication::applicationName(), text);
  }
  void ShowCaptioned(QWidget* parent, TMessageKind kind, const QString& caption, const QString& text) override {
    QMessageBox box(IconFor(kind), caption, text, QMessageBox::Ok, parent);
    // Plain text keeps markup-like characters in a message literal.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  bool AskYesNo(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setTextFormat(Qt::PlainText);
    // Any result other than Yes counts as no.
    return box.exec() == QMessageBox::Yes;
  }
};

std::shared_ptr<TMessageBoxes>& Current() {
  static std::shared_ptr<TMessageBoxes> boxes;
  return boxes;
}

}  // namespace

TMessageBoxes& MessageBoxes() {
  auto& boxes = Current();
  if (!boxes) boxes = std::make_shared<TQtMessageBoxes>();
  return *boxes;
}

// Setting null makes the next MessageBoxes call create the Qt implementation again.
void SetMessageBoxes(std::shared_ptr<TMessageBoxes> boxes) { Current() = std::move(boxes); }

}  // namespace lumora::platform
