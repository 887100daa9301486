// The test suites' runner of peer programs: their output, their failures, and a peer that
// hangs, which is killed at the timeout instead of holding the test run up.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/run_program.h"

namespace lumora {
namespace {

TEST(RunProgramTest, OutputFailuresAndHangs) {
  EXPECT_EQ(test::RunProgram({"printf", "a\\nb"}), "a\nb");
  EXPECT_FALSE(test::RunProgram({"false"}));
  EXPECT_FALSE(test::RunProgram({"/nonexistent/program"}));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(test::RunProgram({"sleep", "30"}, std::chrono::milliseconds(300)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace lumora
