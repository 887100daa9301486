#include "imaging/view/zoom_steps.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(StepZoom, ClimbsAndDescendsTheLadderFromAnyLevel) {
  struct Case {
    double from;
    int steps;
    double to;
  } cases[] = {
      {1.0, 1, 1.5},
      {1.0, -1, 2.0 / 3},
      {1.0, 2, 2.0},
      {1.0, -2, 0.5},
      {0.37, 1, 0.5},
      {0.37, -1, 1.0 / 3},  // a fitted level goes to the next rung
      {32.0, 1, 32.0},
      {1.0 / 32, -1, 1.0 / 32},  // the ends hold
      {100.0, -1, 16.0},
      {0.0, 1, 1.0 / 24},          // out of range: clamped first
      {1.5 * (1 + 1e-9), 1, 2.0},  // a rung read back with rounding
      {1.0, 0, 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StepZoom(c.from, c.steps), c.to) << c.from << " by " << c.steps;
}

TEST(StepZoom, UpThenDownReturnsToTheRung) {
  for (double z = 1.0 / 32; z <= 32; z = StepZoom(z, 1)) {
    EXPECT_DOUBLE_EQ(StepZoom(StepZoom(z, 1), -1), z == 32 ? 16.0 : z);
    if (z == 32) break;
  }
}

TEST(ZoomAroundPoint, ThePictureCoordinateUnderThePointerStays) {
  // A 1000-pixel picture at 0.5 in a 300-pixel view, pointer at 120, scrolled by 40.
  const double at = PictureCoordinateAt(120, 40, 0, 0.5);
  EXPECT_DOUBLE_EQ(at, 320.0);
  const int scroll = ScrollToPlace(at, 2.0, 0, 120, 2000 - 300);
  EXPECT_EQ(scroll, 520);
  EXPECT_DOUBLE_EQ(PictureCoordinateAt(120, scroll, 0, 2.0), at);
  // A centred box (starting at 50) is taken into account both ways.
  EXPECT_DOUBLE_EQ(PictureCoordinateAt(150, 0, 50, 1.0), 100.0);
  EXPECT_EQ(ScrollToPlace(100.0, 3.0, 0, 150, 10000), 150);
}

TEST(ZoomAroundPoint, ScrollStaysInsideTheContent) {
  EXPECT_EQ(ScrollToPlace(10.0, 1.0, 0, 200, 500), 0);        // near the left edge
  EXPECT_EQ(ScrollToPlace(990.0, 1.0, 0, 10, 700), 700);      // near the right edge
  EXPECT_EQ(ScrollToPlace(50.0, 1.0, 0, 0, -5), 0);           // no scrolling possible
  EXPECT_DOUBLE_EQ(PictureCoordinateAt(10, 0, 0, 0.0), 0.0);  // an empty view
}

TEST(WheelSteps, CountsNotchesAndPartsOfThem) {
  TWheelSteps wheel;
  EXPECT_EQ(wheel.Add(120), 1);
  EXPECT_EQ(wheel.Add(-240), -2);
  EXPECT_EQ(wheel.Add(60), 0);
  EXPECT_EQ(wheel.Add(60), 1);  // two halves make a notch
  EXPECT_EQ(wheel.Add(90), 0);
  EXPECT_EQ(wheel.Add(-60), 0);  // turning back drops the part turned before
  EXPECT_EQ(wheel.Add(-60), -1);
  wheel.Reset();
  EXPECT_EQ(wheel.Add(119), 0);
}

TEST(ZoomPercentText, ReadsAsPeopleSayIt) {
  EXPECT_EQ(ZoomPercentText(1.0), "100%");
  EXPECT_EQ(ZoomPercentText(0.256), "26%");
  EXPECT_EQ(ZoomPercentText(2.0 / 3), "67%");
  EXPECT_EQ(ZoomPercentText(16.0), "1600%");
  EXPECT_EQ(ZoomPercentText(0.001), "1%");
}

}  // namespace
}  // namespace lumora
