/*
 * Implements the editor's rules as plain functions with no widget state. The zoom arithmetic works
 * in integer tenths, so repeated steps stay exact. The selection helpers clip a rectangle to the
 * picture in 64-bit arithmetic before deciding whether it is an area. The text helpers build the
 * status-bar and undo captions. The colour-resolution pair maps each dialog choice first to a bit
 * depth, then to a fixed palette or an optimised count.
 */
#include "editor/editor_rules.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/dialogs/effect_dialog_rules.h"
#include "imaging/view/zoom_steps.h"

namespace lumora::editor {

// Steps by kZoomStepTenths unless the level is already at or past the limit in that direction,
// where it returns unchanged: 10 zooming in gives 12, 3 zooming out stays 3, and 4 zooming out
// gives 2, so one step can land past the limit.
int ZoomClickTenths(int tenths, bool zoomOut) {
  if (zoomOut) return tenths <= kZoomOutLimitTenths ? tenths : tenths - kZoomStepTenths;
  return tenths >= kZoomInLimitTenths ? tenths : tenths + kZoomStepTenths;
}

// std::lround rounds halves away from zero, so 1.25 gives 12.5, which becomes 13.
int ZoomTenthsOf(double factor) { return int(std::lround(factor * 10.0)); }

double ZoomClickLevel(double zoom, bool zoomOut) {
  constexpr double kSlack = 1e-9;  // a level made of tenths may be a hair off its tenth
  // Compares in doubles against the limits, so 3.4 clicked in or 0.25 clicked out comes back as it
  // is, not snapped to a tenth.
  if (zoomOut ? zoom <= kZoomOutLimitTenths / 10.0 + kSlack : zoom >= kZoomInLimitTenths / 10.0 - kSlack) return zoom;
  // Snaps to the nearest tenth before stepping: 1.37 zooming in becomes 14 tenths, then 16, so
  // 1.6.
  return ZoomClickTenths(ZoomTenthsOf(zoom), zoomOut) / 10.0;
}

int RecentredScroll(double zoom, int imagePoint, int extent) {
  // std::trunc drops the fraction toward zero before the half extent is taken off: zoom 2.0, point
  // 150 and extent 421 give 300 - (400 / 2) = 100.
  return int(std::trunc(zoom * imagePoint)) - (extent - 21) / 2;
}

std::optional<TSelectionBounds> ClippedSelection(const TSelectionBounds& s, int width, int height) {
  // Left and top are floored at 0, and all four edges are held in 64 bits, so Left + Width cannot
  // overflow int; right and bottom are exclusive.
  const std::int64_t left = std::max(s.Left, 0), top = std::max(s.Top, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t(s.Left) + s.Width, width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(s.Top) + s.Height, height);
  // A selection at Left -50 with Width 30 ends at -20, under left 0, so it yields nothing.
  if (right <= left || bottom <= top) return std::nullopt;
  // Narrowing back to int keeps every value in range, since left and top lie between 0 and the
  // picture's size and right and bottom are capped by it.
  return TSelectionBounds{int(left), int(top), int(right - left), int(bottom - top)};
}

std::optional<TCropRect> SelectedArea(bool selection, const TSelectionBounds& bounds, int width, int height) {
  if (!selection) return std::nullopt;
  const auto inside = ClippedSelection(bounds, width, height);
  // A 1 x 1 result counts as no area even when it comes from clipping a larger selection down to a
  // corner of the picture.
  if (!inside || (inside->Width == 1 && inside->Height == 1)) return std::nullopt;
  return TCropRect{inside->Left, inside->Top, inside->Width, inside->Height};
}

bool EditableExtension(const QString& path) {
  static const QString kTypes = QStringLiteral(".JPG.GIF.BMP.ICO.TIF.PNG.PCX.TGA.WMF");
  // QFileInfo::fileName drops the folders, so a dot in a folder name never counts as an extension.
  const QString name = QFileInfo(path).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  // mid keeps the dot and toUpper lets "photo.png" match; only the text after the last dot counts,
  // so "a.tar.png" is checked as ".PNG".
  return kTypes.contains(name.mid(dot).toUpper());
}

QString UndoCaption(const QString& commandName) {
  return commandName.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + commandName;
}

QString ZoomText(double scale) { return QString::fromStdString(ZoomPercentText(scale)); }

QString SelectionText(int left, int top, int width, int height) {
  // Width and height come first in the text, although the parameters begin with left and top.
  return QStringLiteral("Selection %1 X %2 at %3, %4").arg(width).arg(height).arg(left).arg(top);
}

QString RedoCaption(const QString& commandName) {
  return commandName.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + commandName;
}

QString SizeText(int width, int height) { return QStringLiteral("%1 X %2").arg(width).arg(height); }

std::optional<int> GaugeUpdate(qint64 lastUpdate, qint64 now, int step, int max) {
  // A maximum of 0 or below gives nothing instead of dividing by zero; an event exactly 200 ms
  // after the last update also gives nothing.
  if (max <= 0 || now - lastUpdate <= 200) return std::nullopt;
  // The product is taken in 64 bits so step * 100 cannot overflow: step 150 of max 600 gives 25.
  return int(qint64(step) * 100 / max);
}

std::optional<int> ParseColorCount(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  // Base 10 only, so "0x10" fails; a sign is accepted, and the range check in
  // ColorResolutionOkEnabled then turns away "-5".
  const int value = t.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

bool ColorResolutionOkEnabled(const QString& count4, const QString& count8) {
  const auto c4 = ParseColorCount(count4), c8 = ParseColorCount(count8);
  return c4 && c8 && *c4 >= 2 && *c4 <= 16 && *c8 >= 2 && *c8 <= 256;
}

int ChoiceBitCount(TColorRezChoice choice) {
  switch (choice) {
    case TColorRezChoice::BlackWhite1:
    case TColorRezChoice::Optimized1: return 1;
    case TColorRezChoice::Gray4:
    case TColorRezChoice::SysGray4:
    case TColorRezChoice::Gray16:
    case TColorRezChoice::Sys16:
    case TColorRezChoice::Optimized4: return 4;
    case TColorRezChoice::Gray236:
    case TColorRezChoice::Gray256:
    case TColorRezChoice::Special125:
    case TColorRezChoice::Special216:
    case TColorRezChoice::Special252:
    case TColorRezChoice::Optimized8: return 8;
    case TColorRezChoice::TrueColor24: return 24;
  }
  // Reached only when choice holds a value outside the enumerators; it matches TColorRezPlan's
  // default of 24 bits.
  return 24;
}

TColorRezPlan ColorRezPlanFor(TColorRezChoice choice, int count4, int count8, bool includeSystemColors) {
  TColorRezPlan plan;
  // The depth comes from ChoiceBitCount, so the switch below only picks the palette and the
  // counts.
  plan.BitCount = ChoiceBitCount(choice);
  switch (choice) {
    case TColorRezChoice::BlackWhite1: plan.Palette = pBlackWhite; break;
    // The 1-bit optimised plan fixes its count at 2 instead of taking a typed one; the comma
    // operator sets both fields.
    case TColorRezChoice::Optimized1: plan.Palette = pNone, plan.OptimizedCount = 2; break;
    case TColorRezChoice::Gray4: plan.Palette = pGray4; break;
    case TColorRezChoice::SysGray4: plan.Palette = pSysGray4; break;
    case TColorRezChoice::Gray16: plan.Palette = pGray16; break;
    case TColorRezChoice::Sys16: plan.Palette = pSys16; break;
    case TColorRezChoice::Optimized4: plan.Palette = pNone, plan.OptimizedCount = count4; break;
    case TColorRezChoice::Gray236: plan.Palette = pGray236; break;
    case TColorRezChoice::Gray256: plan.Palette = pGray256; break;
    case TColorRezChoice::Special125: plan.Palette = pSpecial125; break;
    case TColorRezChoice::Special216: plan.Palette = pSpecial216; break;
    case TColorRezChoice::Special252: plan.Palette = pSpecial252; break;
    case TColorRezChoice::Optimized8:
      // Only the 8-bit optimised choice carries includeSystemColors; every other plan keeps the
      // default false.
      plan.Palette = pNone, plan.OptimizedCount = count8, plan.WithSystemColors = includeSystemColors;
      break;
    case TColorRezChoice::TrueColor24: plan.Palette = pTrueColor; break;
  }
  return plan;
}

bool DigitFieldAccepts(const QString& typed) { return lumora::DigitFieldAccepts(typed.toStdU16String()); }

std::optional<int> ParseNewSide(const QString& text) {
  bool ok = false;
  // Trimming first lets " 12 " parse; 0, negatives and text beyond int's range are all refused.
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < 1) return std::nullopt;
  return value;
}

// Example: 90 counter-clockwise gives 270, and 0 counter-clockwise gives 360 rather than 0.
double RotationAngle(double entered, bool counterClockwise) { return counterClockwise ? 360.0 - entered : entered; }

int ConstrainedSide(int newSide, int sameOld, int otherOld) {
  // An old side of 0 returns newSide unchanged instead of dividing by zero.
  if (sameOld == 0) return newSide;
  // std::nearbyint follows the current rounding mode, which by default is to nearest with ties to
  // even: newSide 5, otherOld 1 and sameOld 2 give 2.5, which rounds to 2.
  return int(std::nearbyint(double(newSide) * double(otherOld) / double(sameOld)));
}

}  // namespace lumora::editor
