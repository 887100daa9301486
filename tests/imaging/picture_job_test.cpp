// The picture job: the worker's result equals the operation run on the calling thread, the
// percent climbs with the written picture's progress, a Stop aborts the operation early and
// discards what it made, and errors come back as their text.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "imaging/processing/effect_names.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/picture_job.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

std::unique_ptr<TPixelGraphic> Blurred(const TPixelGraphic& source, TJobControl* control) {
  auto copy = std::make_unique<TPixelGraphic>();
  copy->Assign(&source);
  if (control) control->Watch(*copy);
  GaussianBlur(*copy, 6);
  return copy;
}

TEST(PictureJob, GivesTheResultTheCallingThreadWouldMake) {
  TPixelGraphic source;
  test::RandomPicture(source, 400, 300, 7);
  const auto expected = Blurred(source, nullptr);
  TPictureJob job([&](TJobControl& control) { return Blurred(source, &control); });
  job.Wait();
  EXPECT_TRUE(job.Finished());
  EXPECT_EQ(job.Percent(), 100);
  TPictureJob::TOutcome outcome = job.Take();
  ASSERT_TRUE(outcome.Result);
  EXPECT_FALSE(outcome.Stopped);
  EXPECT_TRUE(outcome.Error.empty());
  EXPECT_TRUE(test::SamePixels(*outcome.Result, *expected));
  EXPECT_FALSE(outcome.Result->OnProgress);  // no handler points into the finished job
}

TEST(PictureJob, StopAbortsTheOperationAndDiscardsItsPicture) {
  TPixelGraphic source;
  test::RandomPicture(source, 1200, 900, 8);
  std::atomic<int> steps{0};
  TPictureJob job([&](TJobControl& control) {
    auto copy = std::make_unique<TPixelGraphic>();
    copy->Assign(&source);
    control.Watch(*copy);
    auto report = copy->OnProgress;
    copy->OnProgress = [&, report](TPixelGraphic& p, int step, int max, bool& abort) {
      ++steps;
      if (step >= 10) control.RequestStop();  // as if the user pressed Stop now
      report(p, step, max, abort);
    };
    GaussianBlur(*copy, 20);
    return copy;
  });
  TPictureJob::TOutcome outcome = job.Take();
  EXPECT_TRUE(outcome.Stopped);
  EXPECT_FALSE(outcome.Result);
  EXPECT_LT(steps.load(), 20);  // far fewer than the 100 of a whole blur's reports
}

// A probe (what window tests use to hold a worker in the middle of its work) sees the
// reports of the jobs started while it is set, before the job looks at a Stop; a job keeps
// the probe it started with.
TEST(PictureJob, AProbeSeesTheReportsOfJobsStartedWhileItIsSet) {
  TPixelGraphic source;
  test::RandomPicture(source, 300, 200, 10);
  std::atomic<int> seen{0};
  TJobControl* running = nullptr;
  SetJobProgressProbe([&](int step, int max) {
    EXPECT_GE(max, step);
    if (seen++ == 3) running->RequestStop();  // a Stop made at a report is honoured at it
  });
  TPictureJob job([&](TJobControl& control) {
    running = &control;
    return Blurred(source, &control);
  });
  SetJobProgressProbe({});  // too late for the job that has started
  EXPECT_TRUE(job.Take().Stopped);
  EXPECT_EQ(seen.load(), 4);
  TPictureJob unprobed([&](TJobControl& control) { return Blurred(source, &control); });
  EXPECT_TRUE(unprobed.Take().Result);
  EXPECT_EQ(seen.load(), 4);
}

TEST(PictureJob, AStopAfterTheLastLookStillDiscards) {
  TPictureJob job([](TJobControl&) {
    auto p = std::make_unique<TPixelGraphic>();
    p->Allocate(2, 2, 3);
    return p;
  });
  job.Wait();
  job.Stop();
  TPictureJob::TOutcome outcome = job.Take();
  EXPECT_TRUE(outcome.Stopped);
  EXPECT_FALSE(outcome.Result);
}

TEST(PictureJob, WaitForSaysWhetherTheJobHasFinished) {
  std::atomic<bool> release{false};
  TPictureJob job([&](TJobControl&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::make_unique<TPixelGraphic>();
  });
  EXPECT_FALSE(job.WaitFor(20));
  EXPECT_FALSE(job.Finished());
  release = true;
  EXPECT_TRUE(job.WaitFor(60000));
  EXPECT_TRUE(job.Finished());
  EXPECT_TRUE(job.WaitFor(0));
}

TEST(PictureJob, ErrorsComeBackAsTheirText) {
  TPictureJob job([](TJobControl&) -> std::unique_ptr<TPixelGraphic> { throw std::runtime_error("no room"); });
  TPictureJob::TOutcome outcome = job.Take();
  EXPECT_EQ(outcome.Error, "no room");
  EXPECT_FALSE(outcome.Result);
  EXPECT_FALSE(outcome.Stopped);
  TPixelGraphic indexed;
  indexed.Allocate(4, 4, 2);
  TPictureJob refused([&](TJobControl& control) { return Blurred(indexed, &control); });
  EXPECT_EQ(refused.Take().Error, std::string(effect_texts::kGaussianNot24Bit));
}

TEST(PictureJob, DestroyingARunningJobStopsAndWaitsForIt) {
  TPixelGraphic source;
  test::RandomPicture(source, 1200, 900, 9);
  { TPictureJob job([&](TJobControl& control) { return Blurred(source, &control); }); }
  SUCCEED();  // nothing runs on after the job is gone (the sanitizer build would say)
}

}  // namespace
}  // namespace lumora
