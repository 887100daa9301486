#pragma once
// The arithmetic of printed pages, without Qt: units to device pixels, aligned text,
// header and footer lines, the listing's columns and pages, the picture rectangle of
// "Print Image", and the page number text. Integer operands stay integers (64-bit);
// rounding is to the nearest integer with halves to even.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::printing {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TPrintPageNumber { pnBottom, pnTop, pnNone };
enum class TUnits { unInches, unCentimeters };
enum class TPrinterOrientation { poPortrait, poLandscape };

// What a page is drawn against: pixels per inch, the physical sheet in pixels and the
// printable area's offset from the sheet's corner.
struct TDeviceMetrics {
  int PX = 600;
  int PY = 600;
  int PW = 5100;
  int PH = 6600;
  int OX = 0;
  int OY = 0;
  bool operator==(const TDeviceMetrics&) const = default;
};

// A Letter sheet (8.5 x 11 inches) at `ppi` pixels per inch, no offsets.
TDeviceMetrics LetterMetrics(int ppi = 600);
// An A4 sheet (210 x 297 mm) at `ppi`.
TDeviceMetrics A4Metrics(int ppi = 600);
// The same device turned a quarter (portrait <-> landscape).
TDeviceMetrics Turned(const TDeviceMetrics& m);

// 1.0 for inches, 2.54 for centimetres.
double UnitsFactor(TUnits units);
// Nearest integer, halves to even (the default floating-point rounding mode).
std::int64_t RoundHalfEven(double value);
// a * b / c truncated toward zero, in 64 bits; 0 when c is 0.
std::int64_t MulDivTrunc(std::int64_t a, std::int64_t b, std::int64_t c);

// Round(ppi * units / factor).
int UnitsToPixels(int ppi, double units, double factor);
// pixels / ppi * factor.
double PixelsToUnits(int ppi, int pixels, double factor);

// The margins of a page setup, in its units, and the first fault that leaves no page on
// the sheet `m` (already turned to the chosen orientation): a negative margin, left and
// right together as wide as the sheet, top and bottom together as high, the header
// margin not inside the sheet, the footer margin more than the sheet's height.
struct TPageMargins {
  double Left = 0, Top = 0, Right = 0, Bottom = 0, Header = 0, Footer = 0;
};
enum class TMarginFault { None, Negative, TooWide, TooHigh, HeaderOutside, FooterOutside };
TMarginFault CheckPageMargins(const TPageMargins& margins, TUnits units, const TDeviceMetrics& m);

// Left edge of a text line of width `textWidth`: at the left margin, ending at the right
// margin, or centred on the sheet (not between the margins).
int AlignedTextX(TAlignment alignment, int pageWidth, int leftMarginPx, int rightMarginPx, int textWidth);
// Left edge of a text in a table cell from `left` to `right`.
int CellTextX(TAlignment alignment, int left, int right, int textWidth);

// Columns of a listing: each screen width scaled by one factor so the table fits between
// the margins. The factor is the whole number available / total when that is at least 1;
// a table wider than the page is scaled down by available / total instead of printing
// columns 0 wide. Empty when there is nothing to print (no columns, or widths adding up
// to 0, or no room).
struct TListColumns {
  std::vector<int> left;   // cell left edges
  std::vector<int> width;  // cell widths
  int scale = 0;           // the whole-number factor, 0 when the fractional one was used
};
TListColumns LayoutListColumns(const std::vector<int>& screenWidths, int x0, int available);

// Where "Print Image" places a picture of picW x picH in the area of aw x ah whose
// top-left corner is (x0, y0): as large as fits with its proportions, centred; and the
// size of the copy made for it at 240 dots per inch of the printed size (at least 1x1).
struct TImagePlacement {
  int left = 0, top = 0, right = 0, bottom = 0;
  int workWidth = 0, workHeight = 0;
};
inline constexpr int kPrintImageDpi = 240;
std::optional<TImagePlacement> PlaceImage(int picW, int picH, int x0, int y0, int aw, int ah, int ppiX, int ppiY);

// The page number text: `format` with its first integer placeholder (%d, %u, %x or %X,
// with an optional '-' flag, width and precision) replaced by `page`, "%%" as '%'. Any
// other '%' sequence (%s, %n, a second placeholder, a lone '%') is printed as typed, so
// no text the user types can fail or read memory. Widths and precisions above 64 are
// taken as 64.
std::string FormatPageNumber(std::string_view format, std::int64_t page);

// "Page %d of %d" of the preview's page label (current page from 1, page count).
std::string PageLabel(int page, int count);

}  // namespace lumora::printing
