#pragma once
// "File attributes": name, folder, last change and the four attribute boxes. Only
// "Read Only" can be changed here; archive and system have no counterpart and hidden is
// the name's leading dot, so those boxes show the state, disabled.
#include <QDialog>

class QCheckBox;
class QLabel;

namespace lumora::browser {

struct TAttributesView {
  QString name;
  QString folder;
  QString changed;  // the modification time as text
  int bits = 0;     // fileops::kAttr* flags
};

class TFileAttrForm : public QDialog {
  Q_OBJECT
 public:
  explicit TFileAttrForm(QWidget* parent = nullptr);
  // Shows `view`; true with the boxes' bits in `bits` unless cancelled.
  bool Ask(const TAttributesView& view, int& bits);

  QLabel* FileDirName = nullptr;
  QLabel* FilePathName = nullptr;
  QLabel* ChangeDate = nullptr;
  QCheckBox* ReadOnly = nullptr;
  QCheckBox* Archive = nullptr;
  QCheckBox* System = nullptr;
  QCheckBox* Hidden = nullptr;
};

}  // namespace lumora::browser
