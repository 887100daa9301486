// Scans from SANE's `test` back end through a private configuration folder that names
// only that back end, and compares every picture with what `scanimage` makes of the same
// options. Skipped with a clear line where libsane or the back end is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>

#include "imaging/core/pixel_graphic.h"
#include "platform/scanner/sane_scanner.h"
#include "platform/scanner/scan_frames.h"
#include "tests/support/pnm_compare.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace lumora {
namespace {

// The configuration folder must be in place before libsane is initialised, once per process.
TSaneScanner& TestScanner() {
  static test::TTempDir config;
  static std::unique_ptr<TSaneScanner> scanner = [] {
    test::WriteFileBytes(config.file("dll.conf"), {'t', 'e', 's', 't', '\n'});
    setenv("SANE_CONFIG_DIR", config.path().c_str(), 1);
    return std::make_unique<TSaneScanner>();
  }();
  return *scanner;
}

// Opens test:0, or says why the test cannot run.
std::unique_ptr<TScanDevice> OpenTestDevice(std::string& why) {
  TSaneScanner& scanner = TestScanner();
  if (!scanner.Available()) {
    why = "libsane is not available: " + scanner.LoadError();
    return nullptr;
  }
  std::vector<TScanDeviceInfo> devices;
  if (scanner.ListDevices(devices) != TScanStatus::Good || devices.empty()) {
    why = "SANE's test back end is not installed (no devices listed)";
    return nullptr;
  }
  TScanStatus status;
  auto device = scanner.Open("test:0", status);
  if (!device) why = "cannot open test:0: " + ScanStatusText(status);
  return device;
}

struct TScanCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Options;
  int BitCount;
};

TEST(SaneTestBackend, ScansMatchScanimage) {
  std::string why;
  auto device = OpenTestDevice(why);
  if (!device) GTEST_SKIP() << why;
  if (!test::HaveProgram("scanimage")) GTEST_SKIP() << "scanimage (sane-utils) is not installed";
  const std::string pattern = "Color pattern";
  const std::vector<TScanCase> cases = {
      {"grey 8-bit 50 dpi", {{"mode", "Gray"}, {"depth", "8"}, {"resolution", "50"}}, 8},
      {"grey 8-bit 75 dpi", {{"mode", "Gray"}, {"depth", "8"}, {"resolution", "75"}}, 8},
      {"grey 16-bit", {{"mode", "Gray"}, {"depth", "16"}, {"resolution", "50"}}, 8},
      {"colour 8-bit", {{"mode", "Color"}, {"depth", "8"}, {"resolution", "50"}}, 24},
      {"colour 16-bit", {{"mode", "Color"}, {"depth", "16"}, {"resolution", "30"}}, 24},
      {"colour three-pass", {{"mode", "Color"}, {"depth", "8"}, {"three-pass", "yes"}, {"resolution", "50"}}, 24},
      {"lineart", {{"mode", "Gray"}, {"depth", "1"}, {"resolution", "50"}}, 1},
  };
  for (const TScanCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> argv = {"scanimage", "-d", "test:0", "--format=pnm", "--test-picture", pattern};
    ASSERT_EQ(device->SetOption("test-picture", pattern), TScanStatus::Good);
    for (const auto& [name, value] : c.Options) {
      ASSERT_EQ(device->SetOption(name, value), TScanStatus::Good) << name;
      argv.push_back("--" + name + "=" + value);
    }
    TPixelGraphic image;
    const TAcquireResult result = AcquireImage(*device, image);
    ASSERT_TRUE(result.Ok()) << result.Message;
    ASSERT_EQ(image.BitCount(), c.BitCount);

    // scanimage itself now and then hangs as the back end ends its reader thread (seen
    // cancelled while it held a malloc lock, which its exit then waits for): run it again.
    std::optional<std::string> output;
    for (int attempt = 0; attempt < 3 && !output; ++attempt) output = test::RunProgram(argv, std::chrono::seconds(60));
    ASSERT_TRUE(output) << "scanimage failed or hung three times";
    test::TPnm pnm;
    ASSERT_TRUE(test::ParsePnm(*output, pnm));
    ASSERT_EQ(image.Width(), pnm.Width);
    ASSERT_EQ(image.Height(), pnm.Height);
    const int differences = test::PnmDifferences(image, pnm);
    EXPECT_EQ(differences, 0);
  }
}

TEST(SaneTestBackend, StopDuringAScanLeavesThePictureAndTheDeviceUsable) {
  std::string why;
  auto device = OpenTestDevice(why);
  if (!device) GTEST_SKIP() << why;
  // The back end keeps its options from one opening to the next.
  ASSERT_EQ(device->SetOption("mode", "Color"), TScanStatus::Good);
  ASSERT_EQ(device->SetOption("three-pass", "no"), TScanStatus::Good);
  ASSERT_EQ(device->SetOption("depth", "8"), TScanStatus::Good);
  ASSERT_EQ(device->SetOption("resolution", "100"), TScanStatus::Good);
  TPixelGraphic image;
  image.Allocate(5, 5, 3);
  TAcquireControl stopAtOnce;
  stopAtOnce.Progress = [](std::int64_t, std::int64_t) { return true; };
  EXPECT_EQ(AcquireImage(*device, image, stopAtOnce).Status, TScanStatus::Cancelled);
  EXPECT_EQ(image.Width(), 5);
  const TAcquireResult again = AcquireImage(*device, image);
  ASSERT_TRUE(again.Ok()) << again.Message;
  EXPECT_GT(image.Width(), 5);
}

std::atomic<int> brokenPipeSignals{0};

// The back end's reader thread writes into a pipe that sane_cancel closes: its write must
// fail quietly. A handler of someone else's (a test harness, a crash reporter) set before
// the scan must not see SIGPIPE: the harness would take it for a crash, and one that forks
// there while the back end cancels the reader leaves the C library's fork lock held.
TEST(SaneTestBackend, StoppedScansRaiseNoBrokenPipeSignal) {
  std::string why;
  auto device = OpenTestDevice(why);
  if (!device) GTEST_SKIP() << why;
  ASSERT_EQ(device->SetOption("mode", "Color"), TScanStatus::Good);
  ASSERT_EQ(device->SetOption("resolution", "300"), TScanStatus::Good);
  // A large frame read at full speed: the reader is blocked writing into a full pipe
  // when the scan is stopped.
  struct sigaction recording {
  }, previous{};
  recording.sa_handler = [](int) { ++brokenPipeSignals; };
  sigemptyset(&recording.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &recording, &previous), 0);
  TPixelGraphic image;
  for (int i = 0; i < 16; ++i) {
    int reads = 0;
    TAcquireControl stopAfterTwoReads;
    stopAfterTwoReads.Progress = [&reads](std::int64_t, std::int64_t) { return ++reads == 2; };
    EXPECT_EQ(AcquireImage(*device, image, stopAfterTwoReads).Status, TScanStatus::Cancelled);
  }
  sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(brokenPipeSignals.load(), 0);
}

TEST(SaneTestBackend, OptionsListTheDevicesChoicesAndRanges) {
  std::string why;
  auto device = OpenTestDevice(why);
  if (!device) GTEST_SKIP() << why;
  ASSERT_EQ(device->SetOption("mode", "Gray"), TScanStatus::Good);
  ASSERT_EQ(device->SetOption("resolution", "75"), TScanStatus::Good);
  const std::vector<TScanOption> options = device->Options();
  auto find = [&](const std::string& name) -> const TScanOption* {
    for (const TScanOption& o : options)
      if (o.Name == name) return &o;
    return nullptr;
  };
  const TScanOption* mode = find("mode");
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->Value, "Gray");
  EXPECT_NE(std::find(mode->Choices.begin(), mode->Choices.end(), "Color"), mode->Choices.end());
  const TScanOption* resolution = find("resolution");
  ASSERT_TRUE(resolution);
  EXPECT_EQ(resolution->Value, "75");
  EXPECT_EQ(resolution->Unit, "dpi");
  EXPECT_TRUE(resolution->HasRange || !resolution->Choices.empty());
  const TScanOption* right = find("br-x");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->Unit, "mm");
  EXPECT_TRUE(right->HasRange);
  EXPECT_LT(right->Min, right->Max);
  const TScanOption* depth = find("depth");
  ASSERT_TRUE(depth);
  EXPECT_EQ(depth->Kind, TScanOption::TKind::Integer);
  EXPECT_NE(std::find(depth->Choices.begin(), depth->Choices.end(), "1"), depth->Choices.end());
}

TEST(SaneTestBackend, UnknownOptionsAndValuesAreRefused) {
  std::string why;
  auto device = OpenTestDevice(why);
  if (!device) GTEST_SKIP() << why;
  EXPECT_NE(device->SetOption("no-such-option", "1"), TScanStatus::Good);
  EXPECT_NE(device->SetOption("resolution", "many"), TScanStatus::Good);
  EXPECT_NE(device->SetOption("three-pass", "perhaps"), TScanStatus::Good);
}

TEST(SaneLibrary, MissingLibraryLeavesTheScannerUnavailableWithAReason) {
  TSaneScanner scanner("/nonexistent/libsane-missing.so.1");
  EXPECT_FALSE(scanner.Available());
  EXPECT_NE(scanner.LoadError().find("libsane"), std::string::npos) << scanner.LoadError();
  std::vector<TScanDeviceInfo> devices;
  EXPECT_EQ(scanner.ListDevices(devices), TScanStatus::NoLibrary);
  TScanStatus status;
  EXPECT_EQ(scanner.Open("test:0", status), nullptr);
  EXPECT_EQ(status, TScanStatus::NoLibrary);
}

}  // namespace
}  // namespace lumora
