#pragma once
// The page setup's stored defaults as plain values, without Qt: what "Set Default"
// keeps for the print engines of the next start. Each value is there only when it was
// stored and could be read; a new engine keeps its own value for every other one.
// Reading and writing them is printing/page_setup_store.* (through the settings store).
#include <cstdint>
#include <optional>
#include <string>

#include "printing/print_rules.h"

namespace lumora::printing {

struct TStoredFont {
  std::optional<std::string> Name;     // UTF-8, not blank
  std::optional<int> Size;             // points, 1 to 1000
  std::optional<std::uint32_t> Color;  // 0x00BBGGRR
  std::optional<bool> Bold, Italic, Underline, StrikeOut;
  bool operator==(const TStoredFont&) const = default;
};

// The header or the footer line.
struct TStoredLine {
  std::optional<std::string> Text;  // UTF-8
  std::optional<double> Margin;     // in the page setup's units, three decimals
  std::optional<TAlignment> Align;
  TStoredFont Font;
  bool operator==(const TStoredLine&) const = default;
};

struct TPageSetupDefaults {
  std::optional<TUnits> Units;
  std::optional<double> MarginLeft, MarginTop, MarginRight, MarginBottom;
  std::optional<TPrinterOrientation> Orientation;
  TStoredLine Header, Footer;
  std::optional<TPrintPageNumber> PageNumber;
  std::optional<TAlignment> PageNumAlign;
  std::optional<std::string> PageNumText;  // UTF-8
  TStoredFont PageNumFont;
  // Some field or choice was stored, even one that could not be read: the stored set,
  // not the first-run defaults, decides the new engine's settings.
  bool AnyFieldStored = false;
  bool operator==(const TPageSetupDefaults&) const = default;
};

}  // namespace lumora::printing
