/*
 * Saves and restores a window's placement and control values through a replaceable store of
 * section/name text entries. TFormSettings walks the window's named child widgets. Save gathers
 * every value into one list and writes it in a single store call. Load reads each value
 * separately, so the INI store reparses its file on every read. Text that does not parse leaves
 * the window's current values in place.
 */
#include "printing/form_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QWidget>

#include <cmath>
#include <filesystem>

#include "formats/ini_file.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "platform/window_bounds.h"
#include "printing/printing_texts.h"

namespace lumora::printing {
namespace {

const char kPosition[] = "Position";
const char kValues[] = "Values";
const char kNumberProperty[] = "lumoraNumber";

// Every failure yields an empty document: not a regular file, an unknown size, a size above
// kMaxIniFileBytes, or an exception while reading or parsing. Reads then miss, and a write starts
// from an empty document.
TIniDocument ReadIni(const QString& path) {
  const std::string file = QFile::encodeName(path).toStdString();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxIniFileBytes) return {};
  try {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
    return TIniDocument::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    return {};
  }
}

// A function-local static holds the override; it stays null until SetPageSetupStore sets one.
std::shared_ptr<TFormStore>& CurrentStore() {
  static std::shared_ptr<TFormStore> store;
  return store;
}

// TColor order: 0x00BBGGRR.
long long ColorValue(const QColor& c) { return (long long)c.red() | ((long long)c.green() << 8) | ((long long)c.blue() << 16); }
// This is the inverse of ColorValue: bits 0-7 are red, 8-15 green and 16-23 blue, and higher bits
// are dropped. Example: 0x0000FF00 gives green 255 with red and blue 0.
QColor ColorFromValue(long long v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// Section and name match case-insensitively, and the first match wins.
std::optional<QString> TMemoryFormStore::Read(const QString& section, const QString& name) {
  for (const TFormValue& v : values)
    if (v.section.compare(section, Qt::CaseInsensitive) == 0 && v.name.compare(name, Qt::CaseInsensitive) == 0)
      return v.text;
  return std::nullopt;
}

// Each written value replaces every stored entry that matches case-insensitively, or is appended
// if none matches. `writes` counts calls, not values, and the result is always true.
bool TMemoryFormStore::Write(const std::vector<TFormValue>& written) {
  for (const TFormValue& w : written) {
    bool found = false;
    for (TFormValue& v : values)
      if (v.section.compare(w.section, Qt::CaseInsensitive) == 0 && v.name.compare(w.name, Qt::CaseInsensitive) == 0) {
        v.text = w.text;
        found = true;
      }
    if (!found) values.push_back(w);
  }
  ++writes;
  return true;
}

std::optional<QString> TIniFormStore::Read(const QString& section, const QString& name) {
  // The whole file is read and parsed again on each call.
  const auto value = ReadIni(path_).Get(section.toStdString(), name.toStdString());
  if (!value) return std::nullopt;
  return QString::fromUtf8(value->data(), qsizetype(value->size()));
}

bool TIniFormStore::Write(const std::vector<TFormValue>& values) {
  // This is read-modify-write: entries already in the file but absent from `values` are kept.
  TIniDocument doc = ReadIni(path_);
  for (const TFormValue& v : values) doc.Set(v.section.toStdString(), v.name.toStdString(), v.text.toStdString());
  // The write fails, returning false, when the folder cannot be created or when WriteFileSafely
  // throws.
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
  const std::string contents = doc.Serialize();
  try {
    WriteFileSafely(QFile::encodeName(path_).toStdString(),
                    [&](TStream& out) { out.Write(contents.data(), contents.size()); });
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::shared_ptr<TFormStore> PageSetupStore() {
  auto& store = CurrentStore();
  // Without an override, each call builds a new TIniFormStore on the settings file for
  // kPageSetupStoreKey.
  if (!store) return std::make_shared<TIniFormStore>(platform::SettingsFileForKey(QString::fromLatin1(kPageSetupStoreKey)));
  return store;
}

void SetPageSetupStore(std::shared_ptr<TFormStore> store) { CurrentStore() = std::move(store); }

void MarkNumberField(QLineEdit* edit) { edit->setProperty(kNumberProperty, true); }

QString FormatUnitsNumber(double value) { return QLocale().toString(value, 'f', 3); }

std::optional<double> ParseUnitsNumber(const QString& text) {
  bool ok = false;
  const QString t = text.trimmed();
  // The trimmed text is tried in the user's locale, then in the C locale. "1,5" under a comma
  // locale and "1.5" both parse; infinities and NaN are refused.
  double v = QLocale().toDouble(t, &ok);
  if (!ok) v = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long long> ParseStoredInteger(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  long long v = 0;
  // Only a leading 0x (either case) switches to base 16: "0x1F" and "31" both give 31, while "1F"
  // fails.
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) v = t.mid(2).toLongLong(&ok, 16);
  else v = t.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

TFormSettings::TFormSettings(QWidget& window, std::shared_ptr<TFormStore> store)
    : window_(window), store_(store ? std::move(store) : PageSetupStore()) {}

bool TFormSettings::Save() {
  std::vector<TFormValue> out;
  const auto put = [&](const char* section, const QString& name, const QString& text) {
    out.push_back({QString::fromLatin1(section), name, text});
  };
  if (SavePosition) {
    const Qt::WindowStates state = window_.windowState();
    // A minimized or maximized window's geometry is not its normal one. In that case only
    // WindowState is written, and the stored normal rectangle stays as it was.
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized))) {
      const QRect r = window_.geometry();
      put(kPosition, QStringLiteral("Left"), QString::number(r.left()));
      put(kPosition, QStringLiteral("Top"), QString::number(r.top()));
      put(kPosition, QStringLiteral("Width"), QString::number(r.width()));
      put(kPosition, QStringLiteral("Height"), QString::number(r.height()));
    }
    // Minimized is tested first, so a state holding both flags is stored as MINIMIZED.
    put(kPosition, QStringLiteral("WindowState"),
        state & Qt::WindowMinimized   ? QStringLiteral("MINIMIZED")
        : state & Qt::WindowMaximized ? QStringLiteral("MAXIMIZED")
                                      : QStringLiteral("NORMAL"));
  }
  if (SaveValues) {
    // findChildren searches recursively; unnamed widgets are skipped because the object name is
    // the stored key.
    for (QWidget* w : window_.findChildren<QWidget*>()) {
      if (w->objectName().isEmpty()) continue;
      if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QString text = edit->text();
        if (edit->property(kNumberProperty).toBool())
          if (const auto v = ParseUnitsNumber(text)) text = QLocale::c().toString(*v, 'f', 3);
        put(kValues, edit->objectName(), text);
      } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        put(kValues, radio->objectName(), Flag(radio->isChecked()));
      }
    }
    for (TFontChoice* f : window_.findChildren<TFontChoice*>()) {
      const QString n = f->objectName();
      put(kValues, n + QStringLiteral("_Name"), f->Font.Name);
      put(kValues, n + QStringLiteral("_Size"), QString::number(f->Font.Size));
      put(kValues, n + QStringLiteral("_Color"), QString::number(ColorValue(f->Font.Color)));
      put(kValues, n + QStringLiteral("_Bold"), Flag(f->Font.Bold));
      put(kValues, n + QStringLiteral("_Italic"), Flag(f->Font.Italic));
      put(kValues, n + QStringLiteral("_Underline"), Flag(f->Font.Underline));
      put(kValues, n + QStringLiteral("_StrikeOut"), Flag(f->Font.StrikeOut));
    }
  }
  // When nothing was collected, nothing is written and the save counts as a success.
  return out.empty() || store_->Write(out);
}

void TFormSettings::Load() {
  // Position loading follows SavePosition; it has no separate load flag.
  if (SavePosition) LoadPosition();
  if (LoadValues) LoadControlValues();
}

bool TFormSettings::HasStoredValues() {
  for (QWidget* w : window_.findChildren<QWidget*>())
    if (!w->objectName().isEmpty() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QRadioButton*>(w)) &&
        store_->Read(QString::fromLatin1(kValues), w->objectName()))
      return true;
  return false;
}

void TFormSettings::LoadPosition() {
  const QString section = QString::fromLatin1(kPosition);
  const QRect design = window_.geometry();
  const auto number = [&](const char* name, int fallback) {
    const auto text = store_->Read(section, QString::fromLatin1(name));
    const auto v = text ? ParseStoredInteger(*text) : std::nullopt;
    // A value that is missing, unparsable or outside the open range (-1000000, 1000000) falls back
    // to the design geometry, field by field.
    return v && *v > -1000000 && *v < 1000000 ? int(*v) : fallback;
  };
  const QRect wanted(number("Left", design.left()), number("Top", design.top()), number("Width", design.width()),
                     number("Height", design.height()));
  // A stored rectangle is applied only when it differs from the design one, and it is first
  // clamped onto today's screens.
  if (wanted != design) window_.setGeometry(platform::ClampWindowBounds(wanted, platform::ScreenInfo().AvailableAreas()));
  // A missing state reads as normal, and any unrecognised text also clears the window state.
  const QString state = store_->Read(section, QStringLiteral("WindowState")).value_or(QStringLiteral("Normal"));
  if (state.compare(QLatin1String("MINIMIZED"), Qt::CaseInsensitive) == 0) window_.setWindowState(Qt::WindowMinimized);
  else if (state.compare(QLatin1String("MAXIMIZED"), Qt::CaseInsensitive) == 0) window_.setWindowState(Qt::WindowMaximized);
  else window_.setWindowState(Qt::WindowNoState);
}

void TFormSettings::LoadControlValues() {
  const QString section = QString::fromLatin1(kValues);
  for (QWidget* w : window_.findChildren<QWidget*>()) {
    if (w->objectName().isEmpty()) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      const auto text = store_->Read(section, edit->objectName());
      if (!text) continue;
      if (edit->property(kNumberProperty).toBool()) {
        // A stored number is C-locale text; one that is no number keeps the field.
        bool ok = false;
        // The C locale, as Save writes, is tried first, then ParseUnitsNumber for user-locale
        // text. Either way the field shows the number in the user's locale.
        double v = QLocale::c().toDouble(text->trimmed(), &ok);
        if (!ok) {
          const auto parsed = ParseUnitsNumber(*text);
          ok = bool(parsed);
          if (ok) v = *parsed;
        }
        if (ok && std::isfinite(v)) edit->setText(FormatUnitsNumber(v));
      } else {
        edit->setText(*text);
      }
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      const auto text = store_->Read(section, radio->objectName());
      const auto v = text ? ParseStoredInteger(*text) : std::nullopt;
      if (v) {
        // A nonzero value checks the button. Zero unchecks only a non-exclusive button, because an
        // auto-exclusive button is unchecked by checking another in its group.
        if (*v != 0) radio->setChecked(true);
        else if (radio->isChecked() && !radio->autoExclusive()) radio->setChecked(false);
      }
    }
  }
  for (TFontChoice* f : window_.findChildren<TFontChoice*>()) {
    const QString n = f->objectName();
    const auto read = [&](const char* suffix) { return store_->Read(section, n + QString::fromLatin1(suffix)); };
    const auto integer = [&](const char* suffix) -> std::optional<long long> {
      const auto text = read(suffix);
      return text ? ParseStoredInteger(*text) : std::nullopt;
    };
    // A blank name, a size outside 1..1000 or a negative colour keeps the current font value.
    // Flags accept any integer, with nonzero meaning true.
    if (const auto name = read("_Name"); name && !name->trimmed().isEmpty()) f->Font.Name = name->trimmed();
    if (const auto size = integer("_Size"); size && *size > 0 && *size <= 1000) f->Font.Size = int(*size);
    if (const auto color = integer("_Color"); color && *color >= 0) f->Font.Color = ColorFromValue(*color);
    if (const auto v = integer("_Bold")) f->Font.Bold = *v != 0;
    if (const auto v = integer("_Italic")) f->Font.Italic = *v != 0;
    if (const auto v = integer("_Underline")) f->Font.Underline = *v != 0;
    if (const auto v = integer("_StrikeOut")) f->Font.StrikeOut = *v != 0;
  }
}

}  // namespace lumora::printing
