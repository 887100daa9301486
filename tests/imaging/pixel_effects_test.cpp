// The pixel effects: the program's random source, the TFastBMP view, the effects'
// defining cases, and the row-wise, multi-threaded effects against their literal
// per-pixel references (exact bytes, also where the float effects sample).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "imaging/core/exceptions.h"
#include "imaging/processing/fast_bmp.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/program_random.h"
#include "tests/support/effects_reference.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

using test::RandomPicture;
using test::Uniform;

// Pins the generator's arithmetic from a fresh start. A change to its step or to how a draw maps
// into 0..99 shows up here.
TEST(ProgramRandom, FirstValuesFromAFreshStart) {
  TProgramRandom random;
  const int expected[] = {0, 3, 86, 20, 27, 67, 31, 16};
  for (int v : expected) EXPECT_EQ(random.Random(100), v);
}

// Random(0) returns 0 but advances the seed like any other draw, so later draws stay aligned. From
// a fresh start, one draw of either range leads to seed 1.
TEST(ProgramRandom, ZeroGivesZeroAndStillMovesOn) {
  TProgramRandom a, b;
  EXPECT_EQ(a.Random(0), 0);
  b.Random(7);
  EXPECT_EQ(a.Seed(), b.Seed());
  EXPECT_EQ(a.Seed(), 1u);
}

TEST(FastBMP, IsAViewOfTheRowsFromTheTop) {
  for (int w : {1, 2, 3, 4, 5, 7}) {
    TPixelGraphic image;
    RandomPicture(image, w, 3, 1);
    TFastBMP view(image);
    // Each row is padded to a multiple of 4 bytes. For example, w = 5 gives 15 bytes plus a gap of
    // 1, which is 16.
    EXPECT_EQ(view.Gap, w % 4);
    EXPECT_EQ(view.RowSize, 3 * w + w % 4);
    // Rows[0] is the top scan line.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(view.Rows[size_t(y)], image.ScanLine(y));
    // Byte 0 of a pixel is its blue channel.
    view.Rows[2][0] = 17;  // writes land in the picture
    EXPECT_EQ(GetBValue(image.GetPixel(0, 2)), 17);
  }
  TPixelGraphic indexed;
  indexed.Allocate(4, 4, 2);
  // Only 24-bit pictures can be viewed, so a 2-bit picture throws.
  EXPECT_THROW(TFastBMP{indexed}, EPGInvalidBitCountNum);
  TPixelGraphic empty;
  // An empty picture gives a view of width 0 with no rows rather than throwing.
  TFastBMP none(empty);
  EXPECT_EQ(none.Width, 0);
  EXPECT_TRUE(none.Rows.empty());
}

// ---- The defining cases ----

TEST(PixelEffects, MonoNoiseOfOneChangesNothingAndOfTwoDarkensPixelsAlike) {
  TPixelGraphic image, before;
  RandomPicture(image, 37, 11, 3);
  before.Assign(&image);
  TFastBMP buffer(image);
  AddMonoNoise(buffer, 1);
  EXPECT_TRUE(test::SamePixels(image, before));
  AddMonoNoise(buffer, 2);
  bool someChanged = false;
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x) {
      const TColor a = before.GetPixel(x, y), b = image.GetPixel(x, y);
      // One draw per pixel: every channel above 0 moves by the same 0 or -1.
      int d = 1;
      for (int k = 0; k < 3; ++k) {
        // Channels at 0 are skipped because they cannot go lower.
        if (reference::Channel(a, k) == 0) continue;
        const int dk = reference::Channel(b, k) - reference::Channel(a, k);
        EXPECT_TRUE(dk == 0 || dk == -1);
        if (d != 1) {
          EXPECT_EQ(dk, d);
        }
        d = dk;
      }
      someChanged |= d == -1;
    }
  EXPECT_TRUE(someChanged);
}

TEST(PixelEffects, PositionZeroOfTheDialogEffectsChangesNothing) {
  TPixelGraphic image, before, dest;
  RandomPicture(image, 23, 17, 4);
  before.Assign(&image);
  dest.Assign(&image);
  TFastBMP buffer(image), out(dest);
  AddMonoNoise(buffer, 0);
  AddColorNoise(buffer, 0);
  Mosaic(buffer, 0, 0);
  // Spray writes into the separate destination, which must also still equal the source.
  Spray(buffer, out, 0);
  EXPECT_TRUE(test::SamePixels(image, before));
  EXPECT_TRUE(test::SamePixels(dest, before));
}

TEST(PixelEffects, EmbossOfAUniformPictureIs127) {
  TPixelGraphic image;
  for (TColor c : {RGBColor(0, 0, 0), RGBColor(200, 13, 255), RGBColor(255, 255, 255)}) {
    Uniform(image, 9, 5, c);
    TFastBMP buffer(image);
    // Every channel becomes 127, whatever the uniform colour, including 0 and 255.
    Emboss(buffer);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(image.GetPixel(x, y), RGBColor(127, 127, 127));
  }
}

TEST(PixelEffects, MosaicSamplesTheLastBlocksAtTheLastColumnAndRow) {
  TPixelGraphic image, before;
  RandomPicture(image, 10, 10, 5);
  before.Assign(&image);
  TFastBMP buffer(image);
  Mosaic(buffer, 4, 4);
  // Blocks start at 0, 4, 8; samples at 2, 6 and (clamped) 9.
  const int sample[10] = {2, 2, 2, 2, 6, 6, 6, 6, 9, 9};
  // The last block starts at 8 and its sample would be 8 + 2 = 10, which is clamped to the last
  // column, 9.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(image.GetPixel(x, y), before.GetPixel(sample[x], sample[y]));
}

TEST(PixelEffects, MosaicOfOneMovesThePictureUpAndLeft) {
  TPixelGraphic image, before;
  RandomPicture(image, 6, 4, 6);
  before.Assign(&image);
  TFastBMP buffer(image);
  Mosaic(buffer, 1, 1);
  // Each 1-pixel block takes the pixel one to the right and one below. The last column and row are
  // clamped to themselves.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(image.GetPixel(x, y), before.GetPixel(std::min(x + 1, 5), std::min(y + 1, 3)));
}

TEST(PixelEffects, FisheyeLeavesTheCentrePixel) {
  // The centre (W * 0.5, H * 0.5) is a pixel when both sides are even.
  TPixelGraphic source, dest;
  for (auto [w, h] : {std::pair{2, 2}, {10, 6}, {32, 18}}) {
    RandomPicture(source, w, h, 7);
    dest.Allocate(w, h, 3);
    TFastBMP from(source), to(dest);
    Fisheye(from, to, 1.0f);
    EXPECT_EQ(dest.GetPixel(w / 2, h / 2), source.GetPixel(w / 2, h / 2)) << w << "x" << h;
  }
}

TEST(PixelEffects, FisheyeBeyondItsRadiusKeepsThePixels) {
  // 4 x 8 with amount 1: the radius is 4, so (2, 0) lies exactly on it and the rows
  // at the top and bottom beyond it.
  TPixelGraphic source, dest;
  RandomPicture(source, 4, 8, 8);
  dest.Allocate(4, 8, 3);
  TFastBMP from(source), to(dest);
  Fisheye(from, to, 1.0f);
  EXPECT_EQ(dest.GetPixel(2, 0), source.GetPixel(2, 0));
  EXPECT_EQ(dest.GetPixel(0, 0), source.GetPixel(0, 0));
  EXPECT_EQ(dest.GetPixel(2, 4), source.GetPixel(2, 4));
}

TEST(PixelEffects, AHugeSwirlIsAQuarterTurnCounterClockwise) {
  TPixelGraphic source, dest;
  RandomPicture(source, 9, 9, 9);
  dest.Allocate(9, 9, 3);
  TFastBMP from(source), to(dest);
  Swirl(from, to, 1000000);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(dest.GetPixel(x, y), source.GetPixel(8 - y, x)) << x << "," << y;
}

TEST(PixelEffects, SamplesJustLeftOfOrAboveThePictureWrapAround) {
  // A quarter turn puts the samples of the top row at sy just below 0 in single
  // precision: they wrap to row H - 1 with a weight of almost 0, row 0 keeps the rest.
  TPixelGraphic source, dest;
  RandomPicture(source, 4, 4, 13);
  dest.Allocate(4, 4, 3);
  TFastBMP from(source), to(dest);
  Swirl(from, to, 2000000000);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.GetPixel(x, 0), source.GetPixel(3, x)) << x;
}

TEST(PixelEffects, SwirlOfZeroCopiesTheSource) {
  TPixelGraphic source, dest;
  RandomPicture(source, 7, 5, 10);
  dest.Allocate(7, 5, 3);
  TFastBMP from(source), to(dest);
  Swirl(from, to, 0);
  EXPECT_TRUE(test::SamePixels(source, dest));
}

TEST(PixelEffects, RepeatedNoiseDiffersAndTheSamePairComesAfterARestart) {
  TPixelGraphic base;
  RandomPicture(base, 20, 10, 11);
  auto twice = [&](TPixelGraphic& a, TPixelGraphic& b) {
    a.Assign(&base);
    b.Assign(&base);
    TFastBMP va(a), vb(b);
    AddColorNoise(va, 40);
    AddColorNoise(vb, 40);
  };
  // Both runs restart the shared program generator from 0. Consecutive noise calls differ because
  // the generator moves on, yet each pair repeats after a restart.
  ProgramRandom().SetSeed(0);
  TPixelGraphic a1, b1, a2, b2;
  twice(a1, b1);
  ProgramRandom().SetSeed(0);
  twice(a2, b2);
  EXPECT_FALSE(test::SamePixels(a1, b1));
  EXPECT_TRUE(test::SamePixels(a1, a2));
  EXPECT_TRUE(test::SamePixels(b1, b2));
}

// ---- Fast against literal ----

struct TSize {
  int w, h;
};
// Widths around four-pixel groups and 64-column blocks; 4x8 puts pixels on the fisheye's
// radius (r = R = 4 at (2, 0)).
const TSize kSizes[] = {{1, 1},  {1, 9},   {9, 1},  {2, 2},   {4, 8},
                        {13, 7}, {64, 48}, {65, 3}, {130, 19}, {301, 257}};

// The fast effect works on TFastBMP views and uses the shared generator. The literal one works on
// pictures and draws from its own generator.
struct TEffectCase {
  const char* name;
  std::function<void(TFastBMP& source, TFastBMP& dest)> fast;
  std::function<void(TPixelGraphic& source, TPixelGraphic& dest, TProgramRandom& random)> literal;
};

// Spray, fisheye and swirl read the source and write the destination. The other effects change the
// destination in place. The 1000 x 1000 mosaic is larger than every test size.
const TEffectCase kEffectCases[] = {
    {"colornoise37", [](TFastBMP&, TFastBMP& d) { AddColorNoise(d, 37); },
     [](TPixelGraphic&, TPixelGraphic& d, TProgramRandom& r) { reference::AddColorNoise(d, 37, r); }},
    {"mononoise100", [](TFastBMP&, TFastBMP& d) { AddMonoNoise(d, 100); },
     [](TPixelGraphic&, TPixelGraphic& d, TProgramRandom& r) { reference::AddMonoNoise(d, 100, r); }},
    {"spray13", [](TFastBMP& s, TFastBMP& d) { Spray(s, d, 13); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom& r) { reference::Spray(s, d, 13, r); }},
    {"emboss", [](TFastBMP&, TFastBMP& d) { Emboss(d); },
     [](TPixelGraphic&, TPixelGraphic& d, TProgramRandom&) { reference::Emboss(d); }},
    {"mosaic3x5", [](TFastBMP&, TFastBMP& d) { Mosaic(d, 3, 5); },
     [](TPixelGraphic&, TPixelGraphic& d, TProgramRandom&) { reference::Mosaic(d, 3, 5); }},
    {"mosaic1x2", [](TFastBMP&, TFastBMP& d) { Mosaic(d, 1, 2); },
     [](TPixelGraphic&, TPixelGraphic& d, TProgramRandom&) { reference::Mosaic(d, 1, 2); }},
    {"mosaic1000", [](TFastBMP&, TFastBMP& d) { Mosaic(d, 1000, 1000); },
     [](TPixelGraphic&, TPixelGraphic& d, TProgramRandom&) { reference::Mosaic(d, 1000, 1000); }},
    {"fisheye1", [](TFastBMP& s, TFastBMP& d) { Fisheye(s, d, 1.0f); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Fisheye(s, d, 1.0f); }},
    {"fisheye03", [](TFastBMP& s, TFastBMP& d) { Fisheye(s, d, 0.3f); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Fisheye(s, d, 0.3f); }},
    {"swirl100", [](TFastBMP& s, TFastBMP& d) { Swirl(s, d, 100); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Swirl(s, d, 100); }},
    {"swirl-7", [](TFastBMP& s, TFastBMP& d) { Swirl(s, d, -7); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Swirl(s, d, -7); }},
    {"swirl0", [](TFastBMP& s, TFastBMP& d) { Swirl(s, d, 0); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Swirl(s, d, 0); }},
    {"swirl1", [](TFastBMP& s, TFastBMP& d) { Swirl(s, d, 1); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Swirl(s, d, 1); }},
    {"swirlhuge", [](TFastBMP& s, TFastBMP& d) { Swirl(s, d, 2000000000); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Swirl(s, d, 2000000000); }},
    {"fisheye0", [](TFastBMP& s, TFastBMP& d) { Fisheye(s, d, 0.0f); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Fisheye(s, d, 0.0f); }},
    {"fisheye2_5", [](TFastBMP& s, TFastBMP& d) { Fisheye(s, d, 2.5f); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Fisheye(s, d, 2.5f); }},
    {"fisheye0_01", [](TFastBMP& s, TFastBMP& d) { Fisheye(s, d, 0.01f); },
     [](TPixelGraphic& s, TPixelGraphic& d, TProgramRandom&) { reference::Fisheye(s, d, 0.01f); }},
};

class EffectOracle : public ::testing::TestWithParam<TEffectCase> {};

TEST_P(EffectOracle, RowsOnTheCoresGiveTheLiteralBytes) {
  const TEffectCase& c = GetParam();
  // Runs under thread limits 0 and 1, and each must give the same bytes.
  for (int threads : {0, 1}) {
    SetTransformThreadLimit(threads);
    for (const TSize& size : kSizes) {
      TPixelGraphic source, fast, literal;
      // The seed comes from the size, so each size gets its own picture.
      RandomPicture(source, size.w, size.h, std::uint32_t(size.w * 31 + size.h));
      fast.Assign(&source);
      literal.Assign(&source);
      // The shared generator and the literal's own generator start from the same seed, so noise
      // and spray draw the same numbers.
      ProgramRandom().SetSeed(12345);
      TProgramRandom random;
      random.SetSeed(12345);
      TFastBMP from(source), to(fast);
      c.fast(from, to);
      c.literal(source, literal, random);
      ASSERT_TRUE(test::SamePixels(fast, literal)) << c.name << " " << size.w << "x" << size.h;
      // The fast effect must consume exactly as many draws as the literal one, however its rows
      // are split.
      EXPECT_EQ(ProgramRandom().Seed(), random.Seed());
    }
  }
  // Limit 0 is restored so that later tests are not affected.
  SetTransformThreadLimit(0);
}

// Parameter names may only use letters, digits and underscores, so every other character becomes
// '_', for example "swirl-7" becomes "swirl_7".
INSTANTIATE_TEST_SUITE_P(Effects, EffectOracle, ::testing::ValuesIn(kEffectCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Fisheye and swirl report their rows through the destination picture's progress events
// (listening changes no byte) and stop within a band when the handler asks to abort.
TEST(PixelEffects, FisheyeAndSwirlReportAndCanBeStopped) {
  for (const auto& run : std::vector<std::function<void(TPixelGraphic&)>>{
           [](TPixelGraphic& p) { ApplyFisheye(p, TFisheyeParams{0.7f}); },
           [](TPixelGraphic& p) { ApplySwirl(p, TSwirlParams{40}); }}) {
    TPixelGraphic plain, watched, stopped;
    RandomPicture(plain, 300, 200, 11);
    watched.Assign(&plain);
    stopped.Assign(&plain);
    run(plain);
    std::vector<int> steps;
    watched.OnProgress = [&](TPixelGraphic&, int step, int max, bool&) {
      // max is the picture's height of 200 rows. The steps must rise and end at 200.
      EXPECT_EQ(max, 200);
      steps.push_back(step);
    };
    run(watched);
    // Listening must not change a single byte.
    EXPECT_TRUE(test::SamePixels(watched, plain));
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 200);
    int calls = 0;
    // The handler asks to abort on the third report. Exactly 3 calls mean no report comes after
    // the abort, and the picture stays unfinished.
    stopped.OnProgress = [&](TPixelGraphic&, int, int, bool& abort) { abort = ++calls == 3; };
    run(stopped);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(test::SamePixels(stopped, plain));
  }
}

// The reference reads a separate copy of the source. The view passed as both source and
// destination must give the same bytes, so the effect reads the original pixels before writing.
TEST(PixelEffects, OneBufferAsSourceAndDestinationReadsThePictureBeforeTheEffect) {
  TPixelGraphic image, expected, source;
  RandomPicture(image, 40, 30, 12);
  source.Assign(&image);
  expected.Allocate(40, 30, 3);
  reference::Swirl(source, expected, 30);
  TFastBMP view(image);
  Swirl(view, view, 30);
  EXPECT_TRUE(test::SamePixels(image, expected));
}

}  // namespace
}  // namespace lumora
