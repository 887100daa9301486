// The editor's undo and redo history: every state comes back byte for byte, the copies
// stay within their bound (oldest dropped first), the saved marks travel with the
// pictures, and a history of one step is the single undo copy.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/processing/undo_history.h"
#include "tests/support/transform_test_images.h"

namespace lumora {
namespace {

// Everything a picture holds that an undo must give back.
struct TState {
  int Width = 0, Height = 0, BitCountNum = 0;
  std::vector<TColor> Palette;
  std::vector<std::uint8_t> Pixels;
  bool operator==(const TState&) const = default;
};

TState StateOf(const TPixelGraphic& p) {
  TState s{p.Width(), p.Height(), p.BitCountNum(), p.PaletteColors(), {}};
  s.Pixels.assign(p.PixelBlock(), p.PixelBlock() + p.ImageByteSize());
  return s;
}

// Step k's picture: sizes and formats change along the chain, as turns, crops and colour
// reductions change them.
std::unique_ptr<TPixelGraphic> Picture(int k) {
  auto p = std::make_unique<TPixelGraphic>();
  const test::TImageKind& kind = test::kSourceKinds[k % std::size(test::kSourceKinds)];
  test::MakeImage(*p, 5 + k % 7, 3 + k % 5, kind, std::uint32_t(100 + k));
  return p;
}

// The shown picture, as the editor's viewer holds it.
struct TShown {
  std::unique_ptr<TPixelGraphic> Picture;
  TUndoHistory::TExchange Exchange() {
    return [this](std::unique_ptr<TPixelGraphic> next) {
      std::swap(Picture, next);
      return next;
    };
  }
};

TEST(UndoHistoryTest, ChainOf25StepsUndoesAndRedoesEveryStateByteForByte) {
  constexpr int kSteps = 25;
  TUndoHistory history;
  TShown shown{Picture(0)};
  std::vector<TState> states{StateOf(*shown.Picture)};
  for (int k = 1; k <= kSteps; ++k) {
    history.Push("Step " + std::to_string(k), shown.Exchange()(Picture(k)), false);
    states.push_back(StateOf(*shown.Picture));
  }
  ASSERT_EQ(history.UndoCount(), std::size_t(kSteps));
  for (int k = kSteps; k >= 1; --k) {
    EXPECT_EQ(history.UndoName(), "Step " + std::to_string(k));
    history.Undo(shown.Exchange(), false);
    ASSERT_EQ(StateOf(*shown.Picture), states[k - 1]) << "after undoing step " << k;
    EXPECT_EQ(history.RedoName(), "Step " + std::to_string(k));
  }
  EXPECT_FALSE(history.CanUndo());
  for (int k = 1; k <= kSteps; ++k) {
    history.Redo(shown.Exchange(), false);
    ASSERT_EQ(StateOf(*shown.Picture), states[k]) << "after redoing step " << k;
  }
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.UndoName(), "Step 25");
}

TEST(UndoHistoryTest, NewStepDropsWhatWasUndone) {
  TUndoHistory history;
  TShown shown{Picture(0)};
  history.Push("A", shown.Exchange()(Picture(1)), false);
  history.Push("B", shown.Exchange()(Picture(2)), false);
  history.Undo(shown.Exchange(), false);
  history.Push("C", shown.Exchange()(Picture(3)), false);
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.UndoName(), "C");
  EXPECT_EQ(history.UndoCount(), 2u);
  EXPECT_EQ(history.Bytes(), Picture(0)->ImageByteSize() + Picture(0)->PaletteCount() * 4 +
                                 Picture(1)->ImageByteSize() + Picture(1)->PaletteCount() * 4);
  history.Undo(shown.Exchange(), false);
  EXPECT_EQ(StateOf(*shown.Picture), StateOf(*Picture(1)));
}

std::unique_ptr<TPixelGraphic> Block(int width, int height, std::uint8_t value) {
  auto p = std::make_unique<TPixelGraphic>();
  p->Allocate(width, height, 3);
  std::memset(p->PixelBlock(), value, size_t(p->ImageByteSize()));
  return p;
}

TEST(UndoHistoryTest, CopiesStayWithinTheBoundOldestDroppedFirst) {
  // 100 x 100 at 24 bits: 30000 bytes each; a bound of 100000 holds three.
  TUndoHistory history({.Bytes = 100000});
  TShown shown{Block(100, 100, 0)};
  for (int k = 1; k <= 10; ++k) {
    history.Push("Step " + std::to_string(k), shown.Exchange()(Block(100, 100, std::uint8_t(k))), false);
    EXPECT_LE(history.Bytes(), 100000) << "after step " << k;
  }
  EXPECT_EQ(history.UndoCount(), 3u);
  // The newest three are kept: the pictures before steps 10, 9 and 8.
  for (int k = 9; k >= 7; --k) {
    EXPECT_EQ(history.UndoName(), "Step " + std::to_string(k + 1));
    history.Undo(shown.Exchange(), false);
    EXPECT_EQ(shown.Picture->PixelBlock()[0], k);
    EXPECT_LE(history.Bytes(), 100000);
  }
  EXPECT_FALSE(history.CanUndo());
  // Undoing moved them to redo within the same bound.
  EXPECT_EQ(history.RedoCount(), 3u);

  // A bound made smaller later drops the oldest at once.
  history.SetLimits({.Bytes = 30000});
  EXPECT_EQ(history.RedoCount(), 1u);
  EXPECT_EQ(history.Bytes(), 30000);
}

TEST(UndoHistoryTest, PictureLargerThanTheBoundKeepsItsOneUndo) {
  TUndoHistory history({.Bytes = 1000});
  TShown shown{Block(100, 100, 1)};
  history.Push("Resize", shown.Exchange()(Block(50, 50, 2)), false);
  history.Push("Rotate", shown.Exchange()(Block(60, 60, 3)), false);
  ASSERT_EQ(history.UndoCount(), 1u);
  EXPECT_EQ(history.UndoName(), "Rotate");
  history.Undo(shown.Exchange(), false);
  EXPECT_EQ(shown.Picture->Width(), 50);
  EXPECT_FALSE(history.CanUndo());
  history.Redo(shown.Exchange(), false);
  EXPECT_EQ(shown.Picture->Width(), 60);
}

TEST(UndoHistoryTest, OneStepHistoryIsTheSingleUndoCopy) {
  TUndoHistory history({.Steps = 1});
  TShown shown{Block(4, 4, 1)};
  history.Push("Crop", shown.Exchange()(Block(2, 2, 2)), false);
  history.Push("Blur", shown.Exchange()(Block(2, 2, 3)), false);
  EXPECT_EQ(history.UndoCount(), 1u);
  history.Undo(shown.Exchange(), false);
  EXPECT_EQ(shown.Picture->PixelBlock()[0], 2);
  EXPECT_FALSE(history.CanUndo());  // one level only
}

TEST(UndoHistoryTest, SavedMarksTravelWithThePictures) {
  // Opened (saved) -> A -> B; undo twice reaches what the file holds; a save in between
  // makes only the shown picture the saved one.
  struct TCase {
    bool saveAfterB;
    bool savedAfterUndo[2];
    bool savedAfterRedo[2];
  };
  const TCase cases[] = {{false, {false, true}, {false, false}}, {true, {false, false}, {false, true}}};
  for (const TCase& c : cases) {
    TUndoHistory history;
    TShown shown{Block(3, 3, 0)};
    bool shownSaved = true;
    history.Push("A", shown.Exchange()(Block(3, 3, 1)), shownSaved);
    shownSaved = false;
    history.Push("B", shown.Exchange()(Block(3, 3, 2)), shownSaved);
    if (c.saveAfterB) {
      history.ForgetSaved();
      shownSaved = true;
    }
    for (int i = 0; i < 2; ++i) {
      shownSaved = history.Undo(shown.Exchange(), shownSaved);
      EXPECT_EQ(shownSaved, c.savedAfterUndo[i]) << "undo " << i << " save after B " << c.saveAfterB;
    }
    for (int i = 0; i < 2; ++i) {
      shownSaved = history.Redo(shown.Exchange(), shownSaved);
      EXPECT_EQ(shownSaved, c.savedAfterRedo[i]) << "redo " << i << " save after B " << c.saveAfterB;
    }
  }
}

TEST(UndoHistoryTest, NothingToUndoLeavesThePictureShown) {
  TUndoHistory history;
  TShown shown{Block(3, 3, 7)};
  bool called = false;
  EXPECT_TRUE(history.Undo(
      [&](std::unique_ptr<TPixelGraphic> p) {
        called = true;
        return p;
      },
      true));
  EXPECT_FALSE(history.Redo(shown.Exchange(), false));
  EXPECT_FALSE(called);
  EXPECT_EQ(shown.Picture->PixelBlock()[0], 7);
}

}  // namespace
}  // namespace lumora
