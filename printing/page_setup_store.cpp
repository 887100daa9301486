/*
 * Reads and writes the page setup defaults and the dialog's place as text values in settings
 * stores, keyed by the dialog controls' object names. TReader turns stored strings into
 * TPageSetupDefaults, leaving a field empty when it is missing or unreadable, and records whether
 * any field key was present. TWriter collects an ordered list of names and values that a single
 * WriteValues call stores. DefaultsOf and WithDefaults convert between engine values and the
 * optional defaults, and MarginProblem checks the merged result against a sheet. Locale-aware
 * number parsing and formatting, along with stored integer parsing, round out the file.
 */
#include "printing/page_setup_store.h"

#include <QLocale>
#include <QWidget>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/screen_info.h"
#include "platform/settings.h"
#include "platform/window_bounds.h"
#include "printing/printing_texts.h"

namespace lumora::printing {
namespace {

using TValueList = std::vector<std::pair<QString, QString>>;

// A choice among buttons, each stored as "1" or "0" under its name, in the dialog's order.
template <class T>
struct TChoice {
  // The button's object name, used as the stored key.
  const char* name;
  T value;
};
// The order matters when reading: if several buttons of one choice are stored as set, the later
// one wins.
constexpr TChoice<TUnits> kUnits[] = {{"InchBut", TUnits::unInches}, {"CentBut", TUnits::unCentimeters}};
constexpr TChoice<TPrinterOrientation> kOrientations[] = {{"PortBut", TPrinterOrientation::poPortrait},
                                                          {"LandBut", TPrinterOrientation::poLandscape}};
constexpr TChoice<TAlignment> kHeaderAligns[] = {{"HdrLeftBut", TAlignment::taLeftJustify},
                                                 {"HdrCenterBut", TAlignment::taCenter},
                                                 {"HdrRightBut", TAlignment::taRightJustify}};
constexpr TChoice<TAlignment> kFooterAligns[] = {{"FtrLeftBut", TAlignment::taLeftJustify},
                                                 {"FtrCenterBut", TAlignment::taCenter},
                                                 {"FtrRightBut", TAlignment::taRightJustify}};
constexpr TChoice<TPrintPageNumber> kPageNumbers[] = {{"PageBotBut", TPrintPageNumber::pnBottom},
                                                      {"PageTopBut", TPrintPageNumber::pnTop},
                                                      {"PageNoneBut", TPrintPageNumber::pnNone}};
constexpr TChoice<TAlignment> kPageNumAligns[] = {{"PageLeftBut", TAlignment::taLeftJustify},
                                                  {"PageCenterBut", TAlignment::taCenter},
                                                  {"PageRightBut", TAlignment::taRightJustify}};

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
// Three decimals in the C locale, as a number field stores them.
QString StoredNumber(double value) { return QLocale::c().toString(value, 'f', 3); }

class TReader {
 public:
  explicit TReader(platform::TSettingsStore& store) : store_(store) {}
  // Set whenever a field or choice key is present, even if its value cannot be read. Font keys are
  // read with isField false, so stored fonts alone never set it.
  bool anyField = false;

  std::optional<QString> Text(const QString& name, bool isField) {
    auto text = store_.Read(name);
    if (text && isField) anyField = true;
    return text;
  }
  std::optional<std::string> Edit(const char* name) {
    const auto text = Text(QString::fromLatin1(name), true);
    if (!text) return std::nullopt;
    return text->toStdString();
  }
  // As the field shows it: the C locale first, then the user's; three decimals.
  std::optional<double> Number(const char* name) {
    const auto text = Text(QString::fromLatin1(name), true);
    if (!text) return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(text->trimmed(), &ok);
    if (!ok) {
      const auto parsed = ParseUnitsNumber(*text);
      if (!parsed) return std::nullopt;
      v = *parsed;
    }
    if (!std::isfinite(v)) return std::nullopt;
    return ParseUnitsNumber(FormatUnitsNumber(v));
  }
  // Accepts decimal or "0x" hex text; a present key still counts toward anyField when isField is
  // true, even if the text is not an integer.
  std::optional<long long> Integer(const QString& name, bool isField) {
    const auto text = Text(name, isField);
    return text ? ParseStoredInteger(*text) : std::nullopt;
  }
  // The last button of the choice stored as set (a button stored as "0" changes nothing).
  template <class T, size_t N>
  std::optional<T> Choice(const TChoice<T> (&buttons)[N]) {
    std::optional<T> chosen;
    for (const TChoice<T>& b : buttons)
      if (const auto v = Integer(QString::fromLatin1(b.name), true); v && *v != 0) chosen = b.value;
    return chosen;
  }
  // The name is trimmed and a blank one is ignored. The size is kept only from 1 to 1000. A
  // negative colour is ignored and bits above the low 24 are masked, so 0x1FF0000 becomes
  // 0xFF0000. Any non-zero flag counts as true.
  TStoredFont Font(const char* prefix) {
    const QString p = QString::fromLatin1(prefix);
    const auto integer = [&](const char* suffix) { return Integer(p + QString::fromLatin1(suffix), false); };
    const auto flag = [&](const char* suffix) -> std::optional<bool> {
      const auto v = integer(suffix);
      if (!v) return std::nullopt;
      return *v != 0;
    };
    TStoredFont f;
    if (const auto name = Text(p + QStringLiteral("_Name"), false); name && !name->trimmed().isEmpty())
      f.Name = name->trimmed().toStdString();
    if (const auto size = integer("_Size"); size && *size > 0 && *size <= 1000) f.Size = int(*size);
    if (const auto color = integer("_Color"); color && *color >= 0) f.Color = std::uint32_t(*color & 0xFFFFFF);
    f.Bold = flag("_Bold");
    f.Italic = flag("_Italic");
    f.Underline = flag("_Underline");
    f.StrikeOut = flag("_StrikeOut");
    return f;
  }

 private:
  platform::TSettingsStore& store_;
};

// Writes only values that are present. A choice writes every one of its buttons, "1" for the
// chosen button and "0" for the others, so the reader's last-set rule finds exactly one.
class TWriter {
 public:
  TValueList values;
  void Put(const char* name, const QString& text) { values.emplace_back(QString::fromLatin1(name), text); }
  template <class T, size_t N>
  void Choice(const TChoice<T> (&buttons)[N], const std::optional<T>& chosen) {
    if (!chosen) return;
    for (const TChoice<T>& b : buttons) Put(b.name, Flag(*chosen == b.value));
  }
  void Text(const char* name, const std::optional<std::string>& text) {
    if (text) Put(name, Utf8(*text));
  }
  void Number(const char* name, const std::optional<double>& value) {
    if (value) Put(name, StoredNumber(*value));
  }
  void Font(const char* prefix, const TStoredFont& f) {
    const QString p = QString::fromLatin1(prefix);
    const auto put = [&](const char* suffix, const QString& text) {
      values.emplace_back(p + QString::fromLatin1(suffix), text);
    };
    if (f.Name) put("_Name", Utf8(*f.Name));
    if (f.Size) put("_Size", QString::number(*f.Size));
    if (f.Color) put("_Color", QString::number(*f.Color));
    if (f.Bold) put("_Bold", Flag(*f.Bold));
    if (f.Italic) put("_Italic", Flag(*f.Italic));
    if (f.Underline) put("_Underline", Flag(*f.Underline));
    if (f.StrikeOut) put("_StrikeOut", Flag(*f.StrikeOut));
  }
};

// Packs the colour as 0x00BBGGRR: pure red gives 0xFF and pure blue gives 0xFF0000. Alpha is
// dropped.
std::uint32_t ColorValue(const QColor& c) {
  return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}
QColor ColorFromValue(std::uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// Every field is filled, so a font taken from the engine is written in full.
TStoredFont StoredFontOf(const TPrintFont& f) {
  return {f.Name.toStdString(), f.Size, ColorValue(f.Color), f.Bold, f.Italic, f.Underline, f.StrikeOut};
}

// Replaces the font field by field, only where the stored font has a value.
TPrintFont WithStored(TPrintFont f, const TStoredFont& s) {
  if (s.Name) f.Name = Utf8(*s.Name);
  if (s.Size) f.Size = *s.Size;
  if (s.Color) f.Color = ColorFromValue(*s.Color);
  if (s.Bold) f.Bold = *s.Bold;
  if (s.Italic) f.Italic = *s.Italic;
  if (s.Underline) f.Underline = *s.Underline;
  if (s.StrikeOut) f.StrikeOut = *s.StrikeOut;
  return f;
}

template <class T>
void Take(T& into, const std::optional<T>& stored) {
  if (stored) into = *stored;
}

}  // namespace

// Two stores on the same file, one for the [Values] section and one for [Position].
TPageSetupStore PageSetupStoreAt(const QString& path) {
  return {std::make_shared<platform::TIniSettingsStore>(path, QStringLiteral("Values")),
          std::make_shared<platform::TIniSettingsStore>(path, QStringLiteral("Position"))};
}

TPageSetupStore PageSetupStore() {
  return PageSetupStoreAt(platform::SettingsFileForKey(QString::fromLatin1(kPageSetupStoreKey)));
}

// Keeps nothing on disk; both parts live only in memory.
TPageSetupStore MemoryPageSetupStore() {
  return {std::make_shared<platform::TMemorySettingsStore>(), std::make_shared<platform::TMemorySettingsStore>()};
}

TPageSetupDefaults ReadPageSetupDefaults(platform::TSettingsStore& store) {
  TReader r(store);
  TPageSetupDefaults d;
  d.Units = r.Choice(kUnits);
  d.MarginLeft = r.Number("LeftEdit");
  d.MarginRight = r.Number("RightEdit");
  d.MarginTop = r.Number("TopEdit");
  d.MarginBottom = r.Number("BotEdit");
  d.Orientation = r.Choice(kOrientations);
  d.Header.Text = r.Edit("HeaderEdit");
  d.Header.Margin = r.Number("HdrMarginEdit");
  d.Header.Align = r.Choice(kHeaderAligns);
  d.Footer.Text = r.Edit("FooterEdit");
  d.Footer.Margin = r.Number("FtrMarginEdit");
  d.Footer.Align = r.Choice(kFooterAligns);
  d.PageNumber = r.Choice(kPageNumbers);
  d.PageNumAlign = r.Choice(kPageNumAligns);
  d.PageNumText = r.Edit("PageNumEdit");
  d.Header.Font = r.Font("HeaderFontDialog");
  d.Footer.Font = r.Font("FooterFontDialog");
  d.PageNumFont = r.Font("PageNumFontDialog");
  // True whenever any field or choice key was present, even if all of them were unreadable.
  d.AnyFieldStored = r.anyField;
  return d;
}

bool WritePageSetupDefaults(platform::TSettingsStore& store, const TPageSetupDefaults& d) {
  // In the dialog's order, so a new file reads as it always has.
  TWriter w;
  w.Choice(kUnits, d.Units);
  w.Number("LeftEdit", d.MarginLeft);
  w.Number("RightEdit", d.MarginRight);
  w.Number("TopEdit", d.MarginTop);
  w.Number("BotEdit", d.MarginBottom);
  w.Choice(kOrientations, d.Orientation);
  w.Text("HeaderEdit", d.Header.Text);
  w.Number("HdrMarginEdit", d.Header.Margin);
  w.Choice(kHeaderAligns, d.Header.Align);
  w.Text("FooterEdit", d.Footer.Text);
  w.Number("FtrMarginEdit", d.Footer.Margin);
  w.Choice(kFooterAligns, d.Footer.Align);
  w.Choice(kPageNumbers, d.PageNumber);
  w.Choice(kPageNumAligns, d.PageNumAlign);
  w.Text("PageNumEdit", d.PageNumText);
  w.Font("HeaderFontDialog", d.Header.Font);
  w.Font("FooterFontDialog", d.Footer.Font);
  w.Font("PageNumFontDialog", d.PageNumFont);
  // Nothing to write counts as success and leaves the store untouched. DefaultsOf never produces
  // that case because it sets every field.
  return w.values.empty() || store.WriteValues(w.values);
}

// Every field is set and AnyFieldStored is true, so writing the result stores the complete dialog
// state.
TPageSetupDefaults DefaultsOf(const TPageSetupValues& v) {
  const TTextOptions& o = v.options;
  TPageSetupDefaults d;
  d.Units = v.units;
  d.MarginLeft = o.MarginLeft;
  d.MarginTop = o.MarginTop;
  d.MarginRight = o.MarginRight;
  d.MarginBottom = o.MarginBottom;
  d.Orientation = v.orientation;
  d.Header = {o.Header.toStdString(), o.HeaderMargin, o.HeaderAlign, StoredFontOf(o.HeaderFont)};
  d.Footer = {o.Footer.toStdString(), o.FooterMargin, o.FooterAlign, StoredFontOf(o.FooterFont)};
  d.PageNumber = o.PrintPageNumber;
  d.PageNumAlign = o.PageNumAlign;
  d.PageNumText = o.PageNumText.toStdString();
  d.PageNumFont = StoredFontOf(o.PageNumFont);
  d.AnyFieldStored = true;
  return d;
}

// Each stored field replaces the engine's value; every missing one keeps the value from `v`.
TPageSetupValues WithDefaults(TPageSetupValues v, const TPageSetupDefaults& d) {
  TTextOptions& o = v.options;
  Take(v.units, d.Units);
  Take(o.MarginLeft, d.MarginLeft);
  Take(o.MarginTop, d.MarginTop);
  Take(o.MarginRight, d.MarginRight);
  Take(o.MarginBottom, d.MarginBottom);
  Take(v.orientation, d.Orientation);
  if (d.Header.Text) o.Header = Utf8(*d.Header.Text);
  Take(o.HeaderMargin, d.Header.Margin);
  Take(o.HeaderAlign, d.Header.Align);
  o.HeaderFont = WithStored(o.HeaderFont, d.Header.Font);
  if (d.Footer.Text) o.Footer = Utf8(*d.Footer.Text);
  Take(o.FooterMargin, d.Footer.Margin);
  Take(o.FooterAlign, d.Footer.Align);
  o.FooterFont = WithStored(o.FooterFont, d.Footer.Font);
  Take(o.PrintPageNumber, d.PageNumber);
  Take(o.PageNumAlign, d.PageNumAlign);
  if (d.PageNumText) o.PageNumText = Utf8(*d.PageNumText);
  o.PageNumFont = WithStored(o.PageNumFont, d.PageNumFont);
  return v;
}

// The header and footer faults share one message. Any fault value not listed in the cases falls
// through to nothing.
std::optional<QString> MarginProblem(const TPageSetupValues& v, const TDeviceMetrics& sheet) {
  const TTextOptions& o = v.options;
  const TPageMargins margins{o.MarginLeft, o.MarginTop, o.MarginRight, o.MarginBottom, o.HeaderMargin, o.FooterMargin};
  switch (CheckPageMargins(margins, v.units, sheet)) {
    case TMarginFault::None: return std::nullopt;
    case TMarginFault::Negative: return QString::fromLatin1(kNegativeMargin);
    case TMarginFault::TooWide: return QString::fromLatin1(kMarginsTooWide);
    case TMarginFault::TooHigh: return QString::fromLatin1(kMarginsTooHigh);
    case TMarginFault::HeaderOutside:
    case TMarginFault::FooterOutside: return QString::fromLatin1(kHeaderMarginTooLarge);
  }
  return std::nullopt;
}

// Left, Top, Width and Height are each taken from the store only when they are integers strictly
// between -1,000,000 and 1,000,000; otherwise the current geometry is used, so a stored Width of
// "1000000" keeps the current width. The state is matched without regard to case, and a missing or
// unknown state means normal.
void RestoreDialogPlace(QWidget& dialog, platform::TSettingsStore& position) {
  const QRect design = dialog.geometry();
  const auto number = [&](const char* name, int fallback) {
    const auto text = position.Read(QString::fromLatin1(name));
    const auto v = text ? ParseStoredInteger(*text) : std::nullopt;
    return v && *v > -1000000 && *v < 1000000 ? int(*v) : fallback;
  };
  const QRect wanted(number("Left", design.left()), number("Top", design.top()), number("Width", design.width()),
                     number("Height", design.height()));
  if (wanted != design) platform::PlaceWindow(dialog, wanted);
  const QString state = position.Read(QStringLiteral("WindowState")).value_or(QStringLiteral("Normal"));
  if (state.compare(QLatin1String("MINIMIZED"), Qt::CaseInsensitive) == 0) dialog.setWindowState(Qt::WindowMinimized);
  else if (state.compare(QLatin1String("MAXIMIZED"), Qt::CaseInsensitive) == 0)
    dialog.setWindowState(Qt::WindowMaximized);
  else dialog.setWindowState(Qt::WindowNoState);
}

// Geometry is written only when the dialog is neither minimized nor maximized, so the stored
// normal place keeps its last normal values. The state is always written, and minimized takes
// precedence if both flags are set.
bool StoreDialogPlace(const QWidget& dialog, platform::TSettingsStore& position) {
  TValueList values;
  const Qt::WindowStates state = dialog.windowState();
  if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized))) {
    const QRect r = dialog.geometry();
    values = {{QStringLiteral("Left"), QString::number(r.left())},
              {QStringLiteral("Top"), QString::number(r.top())},
              {QStringLiteral("Width"), QString::number(r.width())},
              {QStringLiteral("Height"), QString::number(r.height())}};
  }
  values.emplace_back(QStringLiteral("WindowState"), state & Qt::WindowMinimized   ? QStringLiteral("MINIMIZED")
                                                     : state & Qt::WindowMaximized ? QStringLiteral("MAXIMIZED")
                                                                                   : QStringLiteral("NORMAL"));
  return position.WriteValues(values);
}

// Uses the user's locale with three decimals, matching what ParseUnitsNumber tries first.
QString FormatUnitsNumber(double value) { return QLocale().toString(value, 'f', 3); }

// Trims the text, tries the user's locale and then the C locale, and rejects non-finite results.
std::optional<double> ParseUnitsNumber(const QString& text) {
  bool ok = false;
  const QString t = text.trimmed();
  double v = QLocale().toDouble(t, &ok);
  if (!ok) v = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A "0x" or "0X" prefix means hex, so "0xFF" gives 255; anything else is read as decimal. Text
// that is not an integer or that overflows long long gives nothing.
std::optional<long long> ParseStoredInteger(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  long long v = 0;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) v = t.mid(2).toLongLong(&ok, 16);
  else v = t.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace lumora::printing
