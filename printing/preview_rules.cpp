/*
 * Turns the preview's zoom choices into scale factors, and a scale into the sizes and positions of
 * the page panel and the field around it. The panel measures screenPpi * zoom * inches of sheet,
 * the fit modes solve that formula for the zoom, and ClampZoom bounds every result that comes from
 * a formula.
 */
#include "printing/preview_rules.h"

#include <algorithm>
#include <cmath>

namespace lumora::printing {

const std::vector<std::string>& ZoomListItems() {
  static const std::vector<std::string> items = {"Fit To Page", "Fit To Width", "Custom", "25%", "50%", "75%",
                                                 "100%",        "125%",         "150%",   "200%", "300%", "400%"};
  return items;
}

double ZoomListFactor(int index) {
  // Indexed like ZoomListItems; the three leading zeros stand for the fit and custom entries, and
  // an index outside the table also gives 0.
  static const double factors[] = {0, 0, 0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
  return index >= 0 && index < int(std::size(factors)) ? factors[index] : 0.0;
}

double ClampZoom(double z) {
  if (!std::isfinite(z)) return 1.0;
  return std::clamp(z, kMinZoom, kMaxZoom);
}

double FitToPageZoom(int clientWidth, int clientHeight, double screenPpi, const TDeviceMetrics& m) {
  if (screenPpi <= 0 || m.PH <= 0 || m.PY <= 0) return 1.0;
  const double height = (clientHeight - 20) / screenPpi / (double(m.PH) / m.PY);
  return std::min(ClampZoom(height), FitToWidthZoom(clientWidth, screenPpi, m));
}

double FitToWidthZoom(int clientWidth, double screenPpi, const TDeviceMetrics& m) {
  if (screenPpi <= 0 || m.PW <= 0 || m.PX <= 0) return 1.0;
  return ClampZoom((clientWidth - 20) / screenPpi / (double(m.PW) / m.PX));
}

TPreviewGeometry LayoutPreview(double zoom, double screenPpi, const TDeviceMetrics& m, int cw, int ch) {
  TPreviewGeometry g;
  if (m.PX > 0 && m.PY > 0) {
    g.panelHeight = int(std::trunc(screenPpi * zoom * m.PH / m.PY));
    g.panelWidth = int(std::trunc(screenPpi * zoom * m.PW / m.PX));
  }
  // The field fills the client area less one pixel while the panel plus its 20-pixel border fits;
  // otherwise it grows to panel + 20. The panel is then centred in the field, or placed 10 pixels
  // in.
  g.fieldHeight = g.panelHeight + 20 < ch ? ch - 1 : g.panelHeight + 20;
  g.fieldWidth = g.panelWidth + 20 < cw ? cw - 1 : g.panelWidth + 20;
  g.panelTop = g.panelHeight + 20 < g.fieldHeight ? g.fieldHeight / 2 - g.panelHeight / 2 : 10;
  g.panelLeft = g.panelWidth + 20 < g.fieldWidth ? g.fieldWidth / 2 - g.panelWidth / 2 : 10;
  return g;
}

int ScrollAfterZoom(int newSize, int pressed, int oldSize, int areaSize) {
  if (oldSize <= 0) return 0;
  // Example: a point pressed at 300 in a 1000-pixel panel that grew to 1500 maps to 450; less half
  // of a 600-pixel area, that gives 150.
  return int(MulDivTrunc(newSize, pressed, oldSize)) - areaSize / 2;
}

std::string ZoomLabel(double zoom) {
  const long long percent = std::llround(zoom * 100.0);
  std::string digits = std::to_string(percent < 0 ? -percent : percent);
  for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits = digits.substr(0, std::size_t(i)) + "," + digits.substr(std::size_t(i));
  return (percent < 0 ? "-" : "") + digits + "%";
}

}  // namespace lumora::printing
