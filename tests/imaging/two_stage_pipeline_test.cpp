// Two stages overlapped on two threads: the calling thread consumes every piece in order
// from the slot it was prepared in, the helper is never more than one piece ahead, and an
// exception of either stage comes back to the caller without leaving a thread behind.
#include "imaging/core/two_stage_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumora {
namespace {

TEST(TwoStagesTest, EveryPieceIsConsumedInOrderFromItsSlotOnTheCallingThread) {
  for (const bool overlap : {false, true}) {
    for (const int count : {0, 1, 2, 7}) {
      SCOPED_TRACE(testing::Message() << "overlap " << overlap << ", " << count << " pieces");
      int slots[2] = {-1, -1};  // the piece each slot holds
      std::atomic<int> consumed{0};
      std::atomic<bool> tooFarAhead{false};
      std::vector<int> order;
      const std::thread::id caller = std::this_thread::get_id();
      bool elsewhere = false;
      RunTwoStages(
          count,
          [&](int piece, int slot) {
            // Piece i + 2 shares its slot with piece i: it waits until i was consumed.
            if (piece > consumed.load() + 1) tooFarAhead = true;
            slots[slot] = piece;
          },
          [&](int piece, int slot) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            EXPECT_EQ(slot, piece % 2);
            EXPECT_EQ(slots[slot], piece);
            order.push_back(piece);
            consumed = piece + 1;
          },
          overlap);
      EXPECT_FALSE(tooFarAhead);
      EXPECT_FALSE(elsewhere);
      ASSERT_EQ(int(order.size()), count);
      for (int i = 0; i < count; ++i) EXPECT_EQ(order[std::size_t(i)], i);
    }
  }
}

TEST(TwoStagesTest, AnExceptionOfEitherStageReachesTheCaller) {
  for (const bool overlap : {false, true}) {
    for (const bool inPrepare : {false, true}) {
      SCOPED_TRACE(testing::Message() << "overlap " << overlap << (inPrepare ? ", prepare" : ", consume") << " throws");
      std::vector<int> order;
      EXPECT_THROW(RunTwoStages(
                       10,
                       [&](int piece, int) {
                         if (inPrepare && piece == 4) throw std::runtime_error("prepare");
                       },
                       [&](int piece, int) {
                         if (!inPrepare && piece == 4) throw std::runtime_error("consume");
                         order.push_back(piece);
                       },
                       overlap),
                   std::runtime_error);
      EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    }
  }
}

}  // namespace
}  // namespace lumora
