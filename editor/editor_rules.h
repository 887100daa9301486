#pragma once
// The image editor's decisions as plain functions: zoom steps and the re-centring
// scroll, which dropped files it edits, the undo caption, the colour-resolution dialog's
// OK rule and its choice of depth and palette, the rotate and resize dialogs' rules.
#include <QChar>
#include <QString>

#include <optional>

#include "imaging/core/pg_types.h"
#include "imaging/processing/crop.h"
#include "imaging/view/view_selection.h"

namespace lumora::editor {

// The editor's help topics.
inline constexpr int kHelpOnAcquiring = 370;
inline constexpr int kHelpOnEditing = 380;

// How long the window waits for a command's work before it lets events in and shows the
// gauge and Stop (shorter work is taken at once).
inline constexpr int kQuickWorkMs = 100;

// How long a screen capture waits after our own question closed, so that the windows it
// covered (ours and other programs') have repainted.
inline constexpr int kCaptureSettleMs = 300;

// ---- Zoom ----
// The zoom is kept in tenths (10 = 100%), so ten steps of 0.2 land exactly on 3.0.
inline constexpr int kZoomStepTenths = 2;
inline constexpr int kZoomInLimitTenths = 30;   // no zoom in from here or above
inline constexpr int kZoomOutLimitTenths = 3;   // no zoom out from here or below
// One click with the zoom tool: the right button zooms out, any other in.
int ZoomClickTenths(int tenths, bool zoomOut);
// The zoom in tenths nearest to a factor.
int ZoomTenthsOf(double factor);
// The zoom tool's click from any level, also one the wheel reached between tenths or past
// the tool's limits: within the limits the click steps from the nearest tenth; past a
// limit the level holds in that direction, so a click never zooms the other way.
double ZoomClickLevel(double zoom, bool zoomOut);
// The scroll position that brings the clicked image coordinate to the middle of a
// control `extent` pixels long: Trunc(zoom * point) - (extent - 21) div 2.
int RecentredScroll(double zoom, int imagePoint, int extent);

// ---- Selection ----
// The part of a selection inside a width x height picture (a selection is cut to it while
// it is drawn); nothing when no pixel of it is inside.
std::optional<TSelectionBounds> ClippedSelection(const TSelectionBounds& bounds, int width, int height);
// The area Crop and Red Eye Reduction take: the selection's part inside the picture;
// nothing for no selection, one wholly outside, or a single pixel (a click, not a drag).
std::optional<TCropRect> SelectedArea(bool selection, const TSelectionBounds& bounds, int width, int height);

// ---- Files ----
// True when the file's extension (upper-cased, with its dot) is one of the editor's
// types: .JPG .GIF .BMP .ICO .TIF .PNG .PCX .TGA .WMF. A name without an extension is not.
bool EditableExtension(const QString& path);

// ---- Undo ----
// "Undo" without a copy, "Undo " + the command's name with one.
QString UndoCaption(const QString& commandName);
// "Redo" without a step undone, "Redo " + the step's name with one.
QString RedoCaption(const QString& commandName);

// ---- Status bar ----
// "W X H".
QString SizeText(int width, int height);
// The scale the picture is shown at: "100%", "25%", "150%" (whole percents, at least 1).
QString ZoomText(double scale);
// The selection in picture pixels: "Selection 30 X 40 at 10, 20".
QString SelectionText(int left, int top, int width, int height);
// The gauge's position for a progress event, or nothing when the event leaves the gauge
// as it is: no maximum, or within 200 ms of the last update (times in milliseconds).
std::optional<int> GaugeUpdate(qint64 lastUpdate, qint64 now, int step, int max);

// ---- Colour resolution ----
// A colour count as typed: a whole number after trimming blanks ("16.0" is none).
std::optional<int> ParseColorCount(const QString& text);
// OK is enabled only while the 4-bit count is 2..16 and the 8-bit count is 2..256.
bool ColorResolutionOkEnabled(const QString& count4, const QString& count8);

enum class TColorRezChoice {
  BlackWhite1,
  Optimized1,
  Gray4,
  SysGray4,
  Gray16,
  Sys16,
  Optimized4,
  Gray236,
  Gray256,
  Special125,
  Special216,
  Special252,
  Optimized8,
  TrueColor24,
};
// What the new picture gets: its bit count, then a fixed palette or an optimised one.
struct TColorRezPlan {
  int BitCount = 24;
  TPaletteIdent Palette = pTrueColor;  // pNone: optimised from the picture
  int OptimizedCount = 0;
  bool WithSystemColors = false;
};
// The plan for a choice; the counts are used by the optimised choices only (valid ones,
// see ColorResolutionOkEnabled).
TColorRezPlan ColorRezPlanFor(TColorRezChoice choice, int count4, int count8, bool includeSystemColors);
// The bit depth a choice belongs to (1, 4, 8 or 24).
int ChoiceBitCount(TColorRezChoice choice);

// ---- Rotate and resize dialogs ----
// The digits-only fields (the angle, the new size, the border width, ...) take a key when
// it types nothing, is an editing key (Backspace, Delete, Tab, Return) or types digits 0
// to 9: `typed` is the key event's text.
bool DigitFieldAccepts(const QString& typed);
// A new side as entered in the resize dialog: a whole number of at least 1.
std::optional<int> ParseNewSide(const QString& text);
// The angle the rotation uses: counter-clockwise a turns into 360 - a.
double RotationAngle(double entered, bool counterClockwise);
// The other side for a constrained resize: Round(newSide * otherOld / sameOld), ties to
// even; the current text when the old side is 0.
int ConstrainedSide(int newSide, int sameOld, int otherOld);

}  // namespace lumora::editor
