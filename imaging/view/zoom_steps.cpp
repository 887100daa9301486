#include "imaging/view/zoom_steps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumora {
namespace {

constexpr std::array<double, 19> kLadder = {1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4,
                                            1.0 / 3,  1.0 / 2,  2.0 / 3,  1.0,      1.5,     2.0,     3.0,
                                            4.0,      6.0,      8.0,      16.0,     32.0};
// Levels this close count as the same rung (a zoom read back from a rounded box).
constexpr double kSameLevel = 1e-6;
constexpr int kNotch = 120;

}  // namespace

double StepZoom(double zoom, int steps) {
  double level = std::clamp(zoom, kMinViewZoom, kMaxViewZoom);
  for (; steps > 0; --steps) {
    const auto next =
        std::find_if(kLadder.begin(), kLadder.end(), [&](double z) { return z > level * (1 + kSameLevel); });
    level = next == kLadder.end() ? kLadder.back() : *next;
  }
  for (; steps < 0; ++steps) {
    const auto next =
        std::find_if(kLadder.rbegin(), kLadder.rend(), [&](double z) { return z < level * (1 - kSameLevel); });
    level = next == kLadder.rend() ? kLadder.front() : *next;
  }
  return level;
}

double PictureCoordinateAt(int pointer, int scroll, int boxStart, double scale) {
  return scale > 0 ? (pointer + scroll - boxStart) / scale : 0.0;
}

int ScrollToPlace(double picture, double scale, int boxStart, int pointer, int maxScroll) {
  const long long wanted = std::llround(boxStart + picture * scale - pointer);
  return int(std::clamp<long long>(wanted, 0, std::max(0, maxScroll)));
}

int TWheelSteps::Add(int angleDelta) {
  // A turn the other way starts afresh: half a notch back must not undo a whole one.
  if ((rest_ > 0 && angleDelta < 0) || (rest_ < 0 && angleDelta > 0)) rest_ = 0;
  rest_ += angleDelta;
  const int steps = rest_ / kNotch;
  rest_ -= steps * kNotch;
  return steps;
}

std::string ZoomPercentText(double zoom) { return std::to_string(std::max(1LL, std::llround(zoom * 100))) + "%"; }

}  // namespace lumora
