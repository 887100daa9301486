#pragma once
// TFormSettings keeps a window's position and, on request, the values of its controls
// in a store under the window's key: section "Position" (Left, Top, Width, Height in the
// normal state; WindowState always) and section "Values" (each named edit field's text,
// each named radio button as "1" or "0", each font choice as _Name, _Size, _Color,
// _Bold, _Italic, _Underline and _StrikeOut). Number fields are stored in the C locale
// and shown in the user's.
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "printing/text_options.h"

class QLineEdit;
class QWidget;

namespace lumora::printing {

struct TFormValue {
  QString section;
  QString name;
  QString text;
};

class TFormStore {
 public:
  virtual ~TFormStore() = default;
  virtual std::optional<QString> Read(const QString& section, const QString& name) = 0;
  // Writes all values at once; false when they could not be made permanent.
  virtual bool Write(const std::vector<TFormValue>& values) = 0;
};

// The values in memory (tests).
class TMemoryFormStore : public TFormStore {
 public:
  std::optional<QString> Read(const QString& section, const QString& name) override;
  bool Write(const std::vector<TFormValue>& values) override;
  std::vector<TFormValue> values;
  int writes = 0;
};

// One INI file, read on every load and replaced safely (temporary file and rename) on
// every save. A missing, odd or oversized file reads as empty.
class TIniFormStore : public TFormStore {
 public:
  explicit TIniFormStore(QString path) : path_(std::move(path)) {}
  std::optional<QString> Read(const QString& section, const QString& name) override;
  bool Write(const std::vector<TFormValue>& values) override;
  const QString& Path() const { return path_; }

 private:
  QString path_;
};

// The store of the page setup's defaults ("Software\Lumora\PageSetupForm" as
// Lumora/PageSetupForm.ini under the configuration folder); tests replace it.
std::shared_ptr<TFormStore> PageSetupStore();
void SetPageSetupStore(std::shared_ptr<TFormStore> store);  // nullptr: the INI file

// A font the window lets the user choose, saved and loaded by its object name.
class TFontChoice : public QObject {
  Q_OBJECT
 public:
  TFontChoice(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }
  TPrintFont Font;
};

// Marks an edit field as holding a number (stored in the C locale).
void MarkNumberField(QLineEdit* edit);
// Text of a number field in the user's locale with three decimals ("%1.3n").
QString FormatUnitsNumber(double value);
// A number field's text: the user's locale first, then the C locale.
std::optional<double> ParseUnitsNumber(const QString& text);
// A stored integer: decimal, or hexadecimal with 0x; nothing when it is no number.
std::optional<long long> ParseStoredInteger(const QString& text);

class TFormSettings {
 public:
  TFormSettings(QWidget& window, std::shared_ptr<TFormStore> store);

  bool SavePosition = true;
  bool SaveValues = false;
  bool LoadValues = true;

  // False when the store could not write.
  bool Save();
  void Load();
  // True when the store holds at least one control value of the window.
  bool HasStoredValues();

 private:
  void LoadPosition();
  void LoadControlValues();
  QWidget& window_;
  std::shared_ptr<TFormStore> store_;
};

}  // namespace lumora::printing
