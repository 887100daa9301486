#pragma once
// "Page Setup": units, margins, orientation, header, footer and page number of one
// print engine. OK checks every field first and applies all of them or none; "Set
// Default" stores the controls as they stand for the engines of the next start.
#include <QDialog>

#include <memory>
#include <optional>

#include "printing/page_setup_store.h"
#include "printing/text_options.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumora::printing {

class TPreviewPrinter;

// A font the dialog lets the user choose.
class TFontChoice : public QObject {
  Q_OBJECT
 public:
  TFontChoice(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }
  TPrintFont Font;
};

class TPageSetupForm : public QDialog {
  Q_OBJECT
 public:
  // Takes its stored place on creation; `store` defaults to the page setup file.
  TPageSetupForm(TPreviewPrinter& printer, QWidget* parent = nullptr, TPageSetupStore store = {});
  ~TPageSetupForm() override;

  // The controls take the engine's values.
  void LoadFromEngine();
  // The controls, checked; nothing when a field is invalid (with the reason in `error`).
  using TValues = TPageSetupValues;
  std::optional<TValues> ReadControls(QString* error) const;
  // Checks and applies the controls to the engine; false (nothing applied) when invalid.
  bool ApplyToEngine(QString* error = nullptr);

  void OkClick();
  void SetDefaultClick();
  void PrinterSetupClick();

  QRadioButton *InchBut, *CentBut, *PortBut, *LandBut;
  QLineEdit *LeftEdit, *RightEdit, *TopEdit, *BotEdit;
  QLineEdit *HeaderEdit, *HdrMarginEdit, *FooterEdit, *FtrMarginEdit, *PageNumEdit;
  QRadioButton *HdrLeftBut, *HdrCenterBut, *HdrRightBut;
  QRadioButton *FtrLeftBut, *FtrCenterBut, *FtrRightBut;
  QRadioButton *PageBotBut, *PageTopBut, *PageNoneBut;
  QRadioButton *PageLeftBut, *PageCenterBut, *PageRightBut;
  TFontChoice *HeaderFontDialog, *FooterFontDialog, *PageNumFontDialog;
  QPushButton *HeaderFontBut, *FooterFontBut, *PageNumFontBut;
  QPushButton *PrinterSetupBut, *OkBut, *CancelBut, *SetDefaultBut;
  QLabel* PageOutline;

  // Replaceable for tests: the font dialog; nothing when cancelled.
  std::function<std::optional<TPrintFont>(const TPrintFont&, QWidget*)> ChooseFont;

 private:
  void BuildLayout();
  void UpdateFontButtons();
  void UpdateOutline();
  void PickFont(TFontChoice* choice);

  TPreviewPrinter& printer_;
  TPageSetupStore store_;
};

// The stored defaults applied to a new engine: only values that were saved replace its
// own, and a stored set that does not make a valid page changes nothing. True when
// stored values were applied. `values` defaults to the page setup file's [Values].
bool ApplyStoredDefaults(TPreviewPrinter& printer, platform::TSettingsStore* values = nullptr);
// A new engine's settings: stored defaults, or on a first run in a metric locale
// centimetres (the virtual sheet is A4 there already).
void ApplyStartDefaults(TPreviewPrinter& printer, bool metricLocale, platform::TSettingsStore* values = nullptr);

// "%s %d pt" of a font button.
QString FontButtonText(const TPrintFont& font);

}  // namespace lumora::printing
