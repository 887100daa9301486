#pragma once
// The preview window's arithmetic, without Qt: zoom factors for the fit modes and the
// zoom list, the page panel and the dark field around it, the scroll position after a
// zoom click and the zoom label.
#include <string>
#include <string_view>
#include <vector>

#include "printing/print_rules.h"

namespace lumora::printing {

// The zoom list's entries, in order.
const std::vector<std::string>& ZoomListItems();
inline constexpr int kZoomFitToPage = 0;
inline constexpr int kZoomFitToWidth = 1;
inline constexpr int kZoomCustom = 2;
// The factor of a percentage entry ("25%" -> 0.25); 0 for the fit and custom entries.
double ZoomListFactor(int index);

// Zoom limits: each click multiplies by 1.5 or 2/3, and the panel must stay a size a
// window can have.
inline constexpr double kMinZoom = 0.05;
inline constexpr double kMaxZoom = 10.0;
double ClampZoom(double z);

// Z at `screenPpi` screen pixels per inch that fits the whole page into the client area
// less 20 pixels each way (its height on a portrait page in a wide window, its width on
// a landscape page), or its width alone.
double FitToPageZoom(int clientWidth, int clientHeight, double screenPpi, const TDeviceMetrics& m);
double FitToWidthZoom(int clientWidth, double screenPpi, const TDeviceMetrics& m);

struct TPreviewGeometry {
  int panelWidth = 0, panelHeight = 0;
  int fieldWidth = 0, fieldHeight = 0;
  int panelLeft = 0, panelTop = 0;
  bool operator==(const TPreviewGeometry&) const = default;
};
TPreviewGeometry LayoutPreview(double zoom, double screenPpi, const TDeviceMetrics& m, int clientWidth, int clientHeight);

// The scroll position that brings a point pressed at `pressed` in the old panel to the
// middle of the page area after the panel grew from `oldSize` to `newSize`.
int ScrollAfterZoom(int newSize, int pressed, int oldSize, int areaSize);

// Z x 100 with no decimals, thousands separated by commas, then "%": 1.0 -> "100%".
std::string ZoomLabel(double zoom);

}  // namespace lumora::printing
