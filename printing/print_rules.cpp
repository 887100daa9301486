/*
 * Pure page arithmetic shared by the engine, the preview and the page builds: sheet metrics for
 * standard papers, unit conversion with half-to-even rounding, margin checks, text and column
 * placement, picture fitting and the page-number formatter. UnitsToPixels divides every length by
 * the units factor, so centimetre values reach the same pixels as the equivalent inches.
 */
#include "printing/print_rules.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace lumora::printing {

TDeviceMetrics LetterMetrics(int ppi) {
  // At 600 ppi this gives 5100 x 6600. The width is rounded because 8.5 * ppi ends in a half for
  // odd ppi, e.g. 75 -> 637.5 -> 638.
  return {ppi, ppi, int(RoundHalfEven(8.5 * ppi)), 11 * ppi, 0, 0};
}

TDeviceMetrics A4Metrics(int ppi) {
  // Millimetres become pixels as mm * ppi * 100 / 2540, truncated: 4960 x 7015 at 600 ppi.
  return {ppi, ppi, int(MulDivTrunc(210, ppi * 100, 2540)), int(MulDivTrunc(297, ppi * 100, 2540)), 0, 0};
}

TDeviceMetrics Turned(const TDeviceMetrics& m) { return {m.PY, m.PX, m.PH, m.PW, m.OY, m.OX}; }

double UnitsFactor(TUnits units) { return units == TUnits::unCentimeters ? 2.54 : 1.0; }

std::int64_t RoundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  value = std::clamp(value, -9.0e15, 9.0e15);
  return std::int64_t(std::nearbyint(value));  // FE_TONEAREST: halves to even
}

std::int64_t MulDivTrunc(std::int64_t a, std::int64_t b, std::int64_t c) {
  if (c == 0) return 0;
  return (a * b) / c;
}

int UnitsToPixels(int ppi, double units, double factor) {
  // Example: 2.54 cm at 600 ppi with factor 2.54 gives 600 pixels; the clamp keeps the result
  // within int range.
  return int(std::clamp<std::int64_t>(RoundHalfEven(ppi * units / factor), -1000000000, 1000000000));
}

double PixelsToUnits(int ppi, int pixels, double factor) { return ppi ? double(pixels) / ppi * factor : 0.0; }

TMarginFault CheckPageMargins(const TPageMargins& margins, TUnits units, const TDeviceMetrics& m) {
  const double f = UnitsFactor(units);
  const auto px = [f](int ppi, double value) { return UnitsToPixels(ppi, value, f); };
  for (double margin : {margins.Left, margins.Top, margins.Right, margins.Bottom, margins.Header, margins.Footer})
    if (margin < 0) return TMarginFault::Negative;
  // The checks run in this order and the first fault is returned. Left and right margins of 4.25
  // inches each on a 5100-pixel Letter sheet give 2550 + 2550 >= 5100, which is TooWide. The
  // header must stay below the sheet's height; the footer may equal it.
  if (px(m.PX, margins.Left) + px(m.PX, margins.Right) >= m.PW) return TMarginFault::TooWide;
  if (px(m.PY, margins.Top) + px(m.PY, margins.Bottom) >= m.PH) return TMarginFault::TooHigh;
  if (px(m.PY, margins.Header) >= m.PH) return TMarginFault::HeaderOutside;
  if (px(m.PY, margins.Footer) > m.PH) return TMarginFault::FooterOutside;
  return TMarginFault::None;
}

int AlignedTextX(TAlignment alignment, int pageWidth, int leftMarginPx, int rightMarginPx, int textWidth) {
  switch (alignment) {
    case TAlignment::taLeftJustify: return leftMarginPx;
    case TAlignment::taRightJustify: return pageWidth - rightMarginPx - textWidth;
    case TAlignment::taCenter: break;
  }
  // Each term is halved separately: a 5100-pixel page and a 301-pixel text give 2550 - 150 = 2400.
  return pageWidth / 2 - textWidth / 2;
}

int CellTextX(TAlignment alignment, int left, int right, int textWidth) {
  switch (alignment) {
    case TAlignment::taLeftJustify: return left;
    case TAlignment::taRightJustify: return right - textWidth;
    case TAlignment::taCenter: break;
  }
  return left + (right - left - textWidth) / 2;
}

TListColumns LayoutListColumns(const std::vector<int>& screenWidths, int x0, int available) {
  TListColumns out;
  std::int64_t total = 0;
  for (int w : screenWidths) total += std::max(0, w);
  if (screenWidths.empty() || total <= 0 || available <= 0) return out;
  // Integer division: widths 100 and 200 in 1000 pixels give k = 3 and cells of 300 and 600,
  // leaving the remaining 100 pixels unused. In 200 pixels k = 0, so the cells are scaled to 66
  // and 133.
  const std::int64_t k = available / total;
  out.scale = int(k);
  std::int64_t x = x0;
  for (int w : screenWidths) {
    const std::int64_t width = k >= 1 ? std::max(0, w) * k : MulDivTrunc(std::max(0, w), available, total);
    out.left.push_back(int(x));
    out.width.push_back(int(width));
    x += width;
  }
  return out;
}

std::optional<TImagePlacement> PlaceImage(int picW, int picH, int x0, int y0, int aw, int ah, int ppiX, int ppiY) {
  if (picW <= 0 || picH <= 0 || aw <= 0 || ah <= 0 || ppiX <= 0 || ppiY <= 0) return std::nullopt;
  // h = Trunc(q * AW) with q = picH / picW, and w = Trunc(AH / q), exactly.
  std::int64_t w = aw;
  // The width is fitted first and the height follows from the proportions; the height is fitted
  // only when that result is too tall. Example: a 4000 x 3000 picture in a 4500 x 6000 area gets
  // 4500 x 3375 at top y0 + 1312, and at 600 ppi a work copy of 1800 x 1350.
  std::int64_t h = MulDivTrunc(aw, picH, picW);
  if (h > ah) {
    h = ah;
    w = MulDivTrunc(ah, picW, picH);
  }
  w = std::max<std::int64_t>(w, 1);
  h = std::max<std::int64_t>(h, 1);
  TImagePlacement p;
  p.left = int(x0 + (aw - w) / 2);
  p.top = int(y0 + (ah - h) / 2);
  p.right = int(p.left + w);
  p.bottom = int(p.top + h);
  p.workWidth = int(std::max<std::int64_t>(1, MulDivTrunc(w, kPrintImageDpi, ppiX)));
  p.workHeight = int(std::max<std::int64_t>(1, MulDivTrunc(h, kPrintImageDpi, ppiY)));
  return p;
}

namespace {

std::string Digits(std::uint64_t value, int base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* p = end;
  do {
    *--p = digits[value % unsigned(base)];
    value /= unsigned(base);
  } while (value);
  return std::string(p, end);
}

}  // namespace

std::string FormatPageNumber(std::string_view format, std::int64_t page) {
  constexpr int kMaxWidth = 64;
  std::string out;
  bool used = false;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %[-][width][.precision]conversion
    std::size_t j = i + 1;
    bool left = false;
    if (j < format.size() && format[j] == '-') {
      left = true;
      ++j;
    }
    int width = 0, precision = -1;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') width = std::min(kMaxWidth, width * 10 + (format[j++] - '0'));
    if (j < format.size() && format[j] == '.') {
      ++j;
      precision = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9')
        precision = std::min(kMaxWidth, precision * 10 + (format[j++] - '0'));
    }
    const char conv = j < format.size() ? format[j] : '\0';
    const bool integer = conv == 'd' || conv == 'u' || conv == 'x' || conv == 'X';
    if (used || !integer) {
      out += '%';  // printed as typed, the rest follows as plain text
      // The index advances by one character only, so the characters after this '%' are copied as
      // plain text on the next passes.
      ++i;
      continue;
    }
    used = true;
    const bool negative = conv == 'd' && page < 0;
    std::string digits;
    if (conv == 'x' || conv == 'X') {
      digits = Digits(std::uint64_t(page), 16, true);  // hexadecimal in capitals, as the format names it
    } else if (conv == 'u') {
      digits = Digits(std::uint64_t(page), 10, false);
    } else {
      // The magnitude is negated in unsigned arithmetic, which also holds for the smallest int64
      // value.
      digits = Digits(negative ? 0 - std::uint64_t(page) : std::uint64_t(page), 10, false);
    }
    // Zeros from the precision go before the sign, and spaces from the width go around the whole:
    // "%-5.3d" with 7 gives "007  ".
    if (precision > int(digits.size())) digits = std::string(std::size_t(precision) - digits.size(), '0') + digits;
    if (negative) digits = "-" + digits;
    if (width > int(digits.size())) {
      const std::string pad(std::size_t(width) - digits.size(), ' ');
      digits = left ? digits + pad : pad + digits;
    }
    out += digits;
    i = j + 1;
  }
  return out;
}

std::string PageLabel(int page, int count) {
  return "Page " + std::to_string(page) + " of " + std::to_string(count);
}

}  // namespace lumora::printing
