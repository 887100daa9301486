#pragma once
// "Preferences": the listed file types with one external editor each, the deletion
// settings, and the switches of platform/preferences.h. Only OK writes the settings.
#include <QDialog>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lumora::browser {

// The types of the "Editors" tab, in the order of the "FileTypes" positions.
inline constexpr std::array<const char*, 10> kPreferenceTypes = {"JPG", "GIF", "BMP", "ICO", "WMF",
                                                                 "AVI", "PCX", "PNG", "TGA", "TIF"};

class TfPrefs : public QDialog {
  Q_OBJECT
 public:
  explicit TfPrefs(QWidget* parent = nullptr);

  // Reads the controls' states from the settings.
  void FormShow();
  // Writes the settings from the controls (OK); false when they could not be kept.
  bool BitBtn1Click();
  // Fills edit `tag` (1 to 10) with a program chosen in a file dialog.
  void L1Click(int tag);
  void PageControl1Change();

  // The file dialog of "Locate" (tests put in their own); an empty answer changes nothing.
  std::function<QString(QWidget* parent)> ChooseProgram;
  // "Associate" with the ticked types (their names from kPreferenceTypes).
  std::function<void(const QStringList& types)> Associate;

  // The settings OK has written: the deletion mode and whether to confirm.
  int DeletionMode() const;
  bool ConfirmDeletions() const;

  QTabWidget* PageControl1 = nullptr;
  std::array<QCheckBox*, 10> TypeBoxes{};
  std::array<QLineEdit*, 10> Edits{};
  std::array<QPushButton*, 10> Locates{};
  QPushButton* Button1 = nullptr;  // "Associate"
  QGroupBox* DeletionType = nullptr;
  QButtonGroup* DeletionItems = nullptr;
  QCheckBox* cbConfirmDeletions = nullptr;
  QCheckBox* cbShowUpright = nullptr;
  QCheckBox* cbNaturalOrder = nullptr;
  QCheckBox* cbColorManagement = nullptr;

 private:
  void BuildEditorsTab();
  void BuildDeletionsTab();
  QStringList TickedTypes() const;
};

// How "Locate" stores a chosen program: as it is, or in double quotes (a quote inside
// tripled) when it holds a blank or a quote, so the command splits back into that one
// program.
QString QuotedProgram(const QString& program);

}  // namespace lumora::browser
