// Scans from SANE's `test` back end through a private configuration folder that names
// only that back end, and compares every picture with what `scanimage` makes of the same
// options. Skipped with a clear line where libsane or the back end is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <sstream>

#include "imaging/core/pixel_graphic.h"
#include "platform/scanner/sane_scanner.h"
#include "platform/scanner/scan_frames.h"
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

struct TPnm {
  char Kind = 0;  // '4', '5' or '6'
  int Width = 0, Height = 0, MaxValue = 1;
  std::string Pixels;
};

bool ParsePnm(const std::string& data, TPnm& pnm) {
  if (data.size() < 2 || data[0] != 'P') return false;
  pnm.Kind = data[1];
  std::size_t at = 2;
  auto number = [&](int& out) {
    for (;;) {
      while (at < data.size() && isspace(static_cast<unsigned char>(data[at]))) ++at;
      if (at < data.size() && data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
        continue;
      }
      break;
    }
    std::size_t start = at;
    while (at < data.size() && isdigit(static_cast<unsigned char>(data[at]))) ++at;
    if (start == at) return false;
    out = std::stoi(data.substr(start, at - start));
    return true;
  };
  if (!number(pnm.Width) || !number(pnm.Height)) return false;
  if (pnm.Kind != '4' && !number(pnm.MaxValue)) return false;
  pnm.Pixels = data.substr(at + 1);
  return true;
}

// The 8-bit value of sample I of the PNM (high byte of 16-bit samples).
int PnmSample(const TPnm& pnm, std::size_t index) {
  const std::size_t size = pnm.MaxValue > 255 ? 2 : 1;
  return static_cast<unsigned char>(pnm.Pixels.at(index * size));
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

    const auto output = test::RunProgram(argv);
    ASSERT_TRUE(output) << "scanimage failed";
    TPnm pnm;
    ASSERT_TRUE(ParsePnm(*output, pnm));
    ASSERT_EQ(image.Width(), pnm.Width);
    ASSERT_EQ(image.Height(), pnm.Height);
    int differences = 0;
    for (int y = 0; y < pnm.Height; ++y) {
      for (int x = 0; x < pnm.Width; ++x) {
        const std::size_t i = std::size_t(y) * pnm.Width + x;
        TColor expected;
        if (pnm.Kind == '4') {
          const std::size_t rowBytes = (pnm.Width + 7) / 8;
          const bool black = (static_cast<unsigned char>(pnm.Pixels.at(y * rowBytes + x / 8)) >> (7 - x % 8)) & 1;
          expected = black ? RGBColor(0, 0, 0) : RGBColor(255, 255, 255);
        } else if (pnm.Kind == '5') {
          const int v = PnmSample(pnm, i);
          expected = RGBColor(v, v, v);
        } else {
          expected = RGBColor(PnmSample(pnm, 3 * i), PnmSample(pnm, 3 * i + 1), PnmSample(pnm, 3 * i + 2));
        }
        if (image.GetRGBPixel(x, y) != expected) ++differences;
      }
    }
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
