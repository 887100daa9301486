#pragma once
// The page layout of a print engine: margins, the header, footer and page number lines
// and the fonts of every text.
#include <QColor>
#include <QFont>
#include <QString>

#include "printing/print_rules.h"

namespace lumora::printing {

// A font as the page setup edits it: face, size in points, colour and style.
struct TPrintFont {
  QString Name = QStringLiteral("Arial");
  int Size = 10;
  QColor Color = Qt::black;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool operator==(const TPrintFont&) const = default;
};

// The font for a device of `ppiY` pixels per inch: points become device pixels,
// Round(points x ppiY / 72). Hinting is off so a text measures the same on every device.
QFont DeviceFont(const TPrintFont& font, int ppiY);

struct TTextOptions {
  double MarginLeft = 0.5;
  double MarginTop = 0.5;
  double MarginRight = 0.5;
  double MarginBottom = 0.5;
  TPrintFont BodyFont{QStringLiteral("Arial"), 10};
  TPrintFont HeaderFont{QStringLiteral("Times New Roman"), 18, Qt::black, true};
  TPrintFont FooterFont{QStringLiteral("Arial"), 6};
  TPrintFont PageNumFont{QStringLiteral("Arial"), 6};
  QString Header;
  QString Footer;
  double HeaderMargin = 0.5;
  double FooterMargin = 0.4;
  TAlignment HeaderAlign = TAlignment::taCenter;
  TAlignment FooterAlign = TAlignment::taCenter;
  TPrintPageNumber PrintPageNumber = TPrintPageNumber::pnBottom;
  TAlignment PageNumAlign = TAlignment::taRightJustify;
  QString PageNumText = QStringLiteral("Page %d");
  bool operator==(const TTextOptions&) const = default;
};

}  // namespace lumora::printing
