/*
 * A point in the fitted picture box is mapped through BoxToImage to a pixel of the picture and
 * clamped into it. A colour's three channels are formatted for the status panels.
 */
#include "tools/gif_trans_rules.h"

#include <algorithm>

#include "imaging/view/view_selection.h"

namespace lumora::tools {

std::optional<QPoint> PixelUnder(QPoint boxPoint, QSize boxSize, QSize imageSize) {
  // An empty box or picture has no pixels, and the check also keeps the clamp bounds below from
  // going negative.
  if (boxSize.isEmpty() || imageSize.isEmpty()) return std::nullopt;
  if (boxPoint.x() < 0 || boxPoint.y() < 0 || boxPoint.x() >= boxSize.width() || boxPoint.y() >= boxSize.height())
    return std::nullopt;
  const int x = BoxToImage(boxPoint.x(), imageSize.width(), boxSize.width());
  const int y = BoxToImage(boxPoint.y(), imageSize.height(), boxSize.height());
  // Clamping keeps whatever BoxToImage returns between 0 and size - 1 on each axis.
  return QPoint(std::clamp(x, 0, imageSize.width() - 1), std::clamp(y, 0, imageSize.height() - 1));
}

std::array<QString, 3> ColorPanelTexts(TColor color) {
  return {QStringLiteral("R=%1").arg(GetRValue(color)), QStringLiteral("G=%1").arg(GetGValue(color)),
          QStringLiteral("B=%1").arg(GetBValue(color))};
}

}  // namespace lumora::tools
