#include "imaging/core/two_stage_pipeline.h"

#include <atomic>
#include <exception>
#include <semaphore>
#include <system_error>
#include <thread>

namespace lumora {

void RunTwoStages(int count, const std::function<void(int piece, int slot)>& prepare,
                  const std::function<void(int piece, int slot)>& consume, bool overlap) {
  if (count <= 0) return;
  if (!overlap || count == 1) {
    for (int i = 0; i < count; ++i) {
      prepare(i, i % 2);
      consume(i, i % 2);
    }
    return;
  }
  // free[s]: the helper may fill slot s; ready[s]: slot s holds a prepared piece. A count
  // of two leaves room for the extra release that wakes a waiting helper to stop.
  std::counting_semaphore<2> free[2] = {std::counting_semaphore<2>(1), std::counting_semaphore<2>(1)};
  std::counting_semaphore<2> ready[2] = {std::counting_semaphore<2>(0), std::counting_semaphore<2>(0)};
  std::atomic<bool> stop{false};
  std::exception_ptr helperError;
  std::thread helper;
  try {
    helper = std::thread([&] {
      for (int i = 0; i < count; ++i) {
        const int slot = i % 2;
        free[slot].acquire();
        if (stop.load()) return;
        try {
          prepare(i, slot);
        } catch (...) {
          helperError = std::current_exception();
          ready[slot].release();
          return;
        }
        ready[slot].release();
      }
    });
  } catch (const std::system_error&) {
    RunTwoStages(count, prepare, consume, false);  // no thread to spare
    return;
  }
  auto stopHelper = [&] {
    stop = true;
    free[0].release();
    free[1].release();
    helper.join();
  };
  for (int i = 0; i < count; ++i) {
    const int slot = i % 2;
    ready[slot].acquire();
    if (helperError) {
      helper.join();
      std::rethrow_exception(helperError);
    }
    try {
      consume(i, slot);
    } catch (...) {
      stopHelper();
      throw;
    }
    free[slot].release();
  }
  helper.join();
}

}  // namespace lumora
