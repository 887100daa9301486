#pragma once
// Zoom as every viewer does it: a ladder of levels for the wheel and the + and - keys,
// the scroll position that keeps the picture point under the pointer where it is, the
// wheel's turns counted in steps, and the level as a percentage. Plain functions, no Qt:
// the main window's pane, the editor and the print preview share them.
#include <string>

namespace lumora {

inline constexpr double kMinViewZoom = 1.0 / 32;
inline constexpr double kMaxViewZoom = 32.0;

// The level `steps` rungs above (steps > 0) or below (steps < 0) `zoom` on the ladder
// (1/32 ... 1/2, 2/3, 1, 1.5, 2, 3, 4, 6 ... 32). A zoom between rungs (a fitted picture)
// goes to the next rung in the direction asked; the ends of the ladder hold.
double StepZoom(double zoom, int steps);

// The picture coordinate (in picture pixels) under `pointer` on one axis of a view whose
// picture starts at `boxStart` in content coordinates, scrolled by `scroll`, at `scale`.
double PictureCoordinateAt(int pointer, int scroll, int boxStart, double scale);

// The scroll position that puts picture coordinate `picture` under `pointer` when the
// picture starts at `boxStart` at `scale`, within 0..maxScroll.
int ScrollToPlace(double picture, double scale, int boxStart, int pointer, int maxScroll);

// Counts a wheel's angle deltas (120 a notch; touchpads send parts of one) in whole
// steps: up/away is positive. Keeps what is left over for the next turn.
class TWheelSteps {
 public:
  int Add(int angleDelta);
  void Reset() { rest_ = 0; }

 private:
  int rest_ = 0;
};

// The zoom as people read it: 1.0 -> "100%", 0.256 -> "26%", 1/32 -> "3%".
std::string ZoomPercentText(double zoom);

}  // namespace lumora
