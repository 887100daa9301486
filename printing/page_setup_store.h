#pragma once
// Where the page setup keeps its defaults and its place: its own settings file
// ("Software\Lumora\PageSetupForm" as Lumora/PageSetupForm.ini), read and written through
// the settings store. [Values] holds each field under the name it has always had
// (LeftEdit=1.000, LandBut=1, HeaderFontDialog_Size=18, ...), numbers with three
// decimals in the C locale, choices as "1" or "0", colours as 0x00BBGGRR in decimal;
// [Position] the dialog's Left, Top, Width, Height and WindowState.
#include <QString>

#include <memory>
#include <optional>

#include "printing/page_setup_defaults.h"
#include "printing/text_options.h"

class QWidget;

namespace lumora::platform {
class TSettingsStore;
}

namespace lumora::printing {

struct TPageSetupStore {
  std::shared_ptr<platform::TSettingsStore> Values;    // [Values]
  std::shared_ptr<platform::TSettingsStore> Position;  // [Position]
};
// The two sections of the page setup file at `path`.
TPageSetupStore PageSetupStoreAt(const QString& path);
// The page setup file under the configuration folder.
TPageSetupStore PageSetupStore();
// Both sections in memory (tests).
TPageSetupStore MemoryPageSetupStore();

// What an engine's page setup consists of.
struct TPageSetupValues {
  TUnits units = TUnits::unInches;
  TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
  TTextOptions options;
};

// The stored defaults; a value that is missing or cannot be read stays empty.
TPageSetupDefaults ReadPageSetupDefaults(platform::TSettingsStore& values);
// Stores every value of `defaults` at once; false when they could not be made permanent.
bool WritePageSetupDefaults(platform::TSettingsStore& values, const TPageSetupDefaults& defaults);
// The defaults that give exactly `values` (every field stored).
TPageSetupDefaults DefaultsOf(const TPageSetupValues& values);
// `base` with the stored values over it.
TPageSetupValues WithDefaults(TPageSetupValues base, const TPageSetupDefaults& defaults);
// The message of the first margin that leaves no room on `sheet` (turned to the values'
// orientation), or nothing when the page setup makes a page.
std::optional<QString> MarginProblem(const TPageSetupValues& values, const TDeviceMetrics& sheet);

// The dialog's stored place, fitted into the screens' available areas; nothing stored
// leaves it where it is.
void RestoreDialogPlace(QWidget& dialog, platform::TSettingsStore& position);
// False when the place could not be made permanent.
bool StoreDialogPlace(const QWidget& dialog, platform::TSettingsStore& position);

// Text of a number field in the user's locale with three decimals.
QString FormatUnitsNumber(double value);
// A number field's text: the user's locale first, then the C locale.
std::optional<double> ParseUnitsNumber(const QString& text);
// A stored integer: decimal, or hexadecimal with 0x; nothing when it is no number.
std::optional<long long> ParseStoredInteger(const QString& text);

}  // namespace lumora::printing
