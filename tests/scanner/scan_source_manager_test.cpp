// The TWAIN client layer over the scanner's source manager, with a scripted scanner: the
// source list, the dialog's answer, the transfer's outcomes and a missing library.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/core/pixel_graphic.h"
#include "platform/scanner/sane_source_manager.h"
#include "tests/scanner/fake_scan_source.h"
#include "tests/scanner/fake_source_manager.h"

namespace lumora {
namespace {

// Passes every device call to the shared fake scan source, and accepts any option without checking
// it.
class TFakeDevice : public TScanDevice {
 public:
  explicit TFakeDevice(test::TFakeScanSource& source) : source_(source) {}
  TScanStatus Start() override { return source_.Start(); }
  TScanStatus GetParameters(TScanParameters& p) override { return source_.GetParameters(p); }
  TScanStatus Read(std::uint8_t* data, int max, int& length) override { return source_.Read(data, max, length); }
  void Cancel() override { source_.Cancel(); }
  TScanStatus SetOption(const std::string&, const std::string&) override { return TScanStatus::Good; }

 private:
  // Held by reference, so the source must outlive the device. The fixture keeps it in its source
  // member for the whole session.
  test::TFakeScanSource& source_;
};

// Opened devices all read the one scripted source; the names opened are logged.
class TFakeScanner : public TScanner {
 public:
  // Every device opened reads the same Source. Opened records each name asked for, so tests can
  // see which device the manager chose.
  TFakeScanner(test::TFakeScanSource& source, std::vector<std::string>& opened) : Source(source), Opened(opened) {}
  test::TFakeScanSource& Source;
  std::vector<TScanDeviceInfo> Devices;
  std::vector<std::string>& Opened;
  bool Available() const override { return true; }
  std::string LoadError() const override { return {}; }
  TScanStatus ListDevices(std::vector<TScanDeviceInfo>& devices) override {
    devices = Devices;
    return TScanStatus::Good;
  }
  // Open always succeeds, whatever the name, even one that is not in Devices.
  std::unique_ptr<TScanDevice> Open(const std::string& name, TScanStatus& status) override {
    Opened.push_back(name);
    status = TScanStatus::Good;
    return std::make_unique<TFakeDevice>(Source);
  }
};

// The hooks read defaultSource and scanPressed through this when they are called, so a test can
// change them between acquisitions.
struct TManagerFixture : ::testing::Test {
  test::TFakeTwainHost host;
  std::unique_ptr<test::TFakeScanSource> source;  // made afresh for each session
  std::vector<std::string> opened;
  std::vector<TScanDeviceInfo> devices = {{"fake:0", "Maker", "Flatbed", "flatbed scanner"}};
  std::string defaultSource;
  bool scanPressed = true;
  int dialogs = 0;
  std::vector<test::TFakeFrame> frames;
  TScanManagerHooks hooks;

  TManagerFixture() {
    TScanParameters p;
    p.Format = TScanFrameFormat::Gray;
    p.PixelsPerLine = 3;
    p.BytesPerLine = 3;
    p.Lines = 2;
    // The default script is one grey frame, 3 by 2 pixels, with rows 0, 128, 255 and 10, 20, 30.
    frames.push_back({p, {0, 128, 255, 10, 20, 30}});
    hooks.DefaultSource = [this] { return defaultSource; };
    hooks.ShowSourceDialog = [this](TScanDevice&, const std::string&) {
      ++dialogs;
      return scanPressed;
    };
    // The scan hook runs the real AcquireImage on the opened device, so frames are converted
    // exactly as in the scan frame tests.
    hooks.Scan = [](TScanDevice& device, TPixelGraphic& picture) { return AcquireImage(device, picture); };
    // Chooses the last device in the list.
    hooks.ChooseSource = [](TScanner& s, std::string& chosen) {
      std::vector<TScanDeviceInfo> list;
      s.ListDevices(list);
      chosen = list.back().Name;
      return true;
    };
  }

  // Each call replaces the source with a fresh one loaded with the current frames and clears the
  // log of opened names. Changes made to frames before the call therefore apply to this session.
  twain::TTwainSession Session() {
    source = std::make_unique<test::TFakeScanSource>();
    source->Frames = frames;
    opened.clear();
    return twain::TTwainSession(host, [this] {
      return std::make_shared<TScanSourceManager>(
          [this] {
            auto made = std::make_unique<TFakeScanner>(*source, opened);
            made->Devices = devices;
            return made;
          },
          hooks);
    });
  }
};

TEST_F(TManagerFixture, ScanGivesTheFramesAsAGreyDib) {
  auto session = Session();
  twain::TDibHandle dib = session.TWAIN_AcquireImageHandle(host.WindowHandle(), 0);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(host.Boxes.empty());
  const auto& b = *dib;
  // A 40-byte header, a palette of 256 four-byte entries, and two rows of three pixels each padded
  // to 4 bytes.
  ASSERT_EQ(b.size(), 40u + 1024u + 8u);
  EXPECT_EQ(b[4], 3);   // width
  EXPECT_EQ(b[8], 2);   // height
  EXPECT_EQ(b[14], 8);  // bits
  // rows bottom-up: the last scanned line first
  EXPECT_EQ((std::vector<int>(b.begin() + 1064, b.end())), (std::vector<int>{10, 20, 30, 0, 0, 128, 255, 0}));
  // The first byte of palette entry 128 is 128, as a grey table requires.
  EXPECT_EQ(b[40 + 4 * 128], 128);  // grey table
  EXPECT_EQ(session.State(), 1);
}

// With defaultSource empty the first listed device, "fake:0", is opened. Once it is set to "net:1"
// that name is opened, although it is not in the device list.
TEST_F(TManagerFixture, DefaultSourceIsOpenedElseTheFirstDevice) {
  auto session = Session();
  session.TWAIN_AcquireImageHandle(host.WindowHandle(), 0);
  defaultSource = "net:1";
  session.TWAIN_AcquireImageHandle(host.WindowHandle(), 0);
  EXPECT_EQ(opened, (std::vector<std::string>{"fake:0", "net:1"}));
}

// Answering cancel in the dialog is not an error. No box is shown and nothing is read from the
// source.
TEST_F(TManagerFixture, CancelInTheDialogLeavesNoImage) {
  scanPressed = false;
  auto session = Session();
  EXPECT_FALSE(session.TWAIN_AcquireImageHandle(host.WindowHandle(), 0));
  EXPECT_TRUE(host.Boxes.empty());
  EXPECT_EQ(source->Reads, 0);
}

// Each failure occurs on a read after two bytes. frames is changed before Session(), so the fresh
// source receives the change.
TEST_F(TManagerFixture, FailedOrStoppedScanLeavesNoImage) {
  for (TScanStatus failure : {TScanStatus::Cancelled, TScanStatus::Jammed}) {
    frames[0].ReadFailure = failure;
    frames[0].Bytes.resize(2);
    auto session = Session();
    EXPECT_FALSE(session.TWAIN_AcquireImageHandle(host.WindowHandle(), 0));
    EXPECT_EQ(session.State(), 1);
    EXPECT_GE(source->Cancels, 1) << int(failure);
    EXPECT_GT(host.Messages, 90) << "the session waits for nothing after the transfer";
  }
}

// With an empty device list the manager reports no data source, and the session shows the TWAIN
// open-source box with TWCC_NODS.
TEST_F(TManagerFixture, NoDeviceShowsTheOpenSourceBox) {
  devices.clear();
  auto session = Session();
  EXPECT_FALSE(session.TWAIN_AcquireImageHandle(host.WindowHandle(), 0));
  EXPECT_EQ(host.Boxes,
            (std::vector<std::string>{"Unable to open default Data Source.\nSource Manager operation failed\n"
                                      "RC:   TWRC_FAILURE\nCC:   TWCC_NODS (No Data Source)"}));
}

// With two devices the hook sees "net:1" as the last one. In a second session the hook returns
// false, and the selection fails without showing a box.
TEST_F(TManagerFixture, SelectionNamesTheChosenDevice) {
  devices.push_back({"net:1", "Maker", "Networked", "flatbed scanner"});
  std::string chosen;
  hooks.ChooseSource = [&](TScanner& s, std::string& name) {
    std::vector<TScanDeviceInfo> list;
    s.ListDevices(list);
    name = chosen = list.back().Name;
    return true;
  };
  auto session = Session();
  EXPECT_TRUE(session.TWAIN_SelectImageSource(host.WindowHandle()));
  EXPECT_EQ(chosen, "net:1");
  hooks.ChooseSource = [](TScanner&, std::string&) { return false; };
  auto cancelled = Session();
  EXPECT_FALSE(cancelled.TWAIN_SelectImageSource(host.WindowHandle()));
  EXPECT_TRUE(host.Boxes.empty());
}

TEST(SaneManagerLoader, MissingLibraryLoadsNothing) {
  test::TFakeTwainHost host;
  // A library path that cannot be found. The probe fails, and acquiring shows the load box with
  // its TWAIN wording.
  twain::TTwainSession session(host, SaneManagerLoader({}, "libsane-not-here.so.1"));
  EXPECT_FALSE(session.TWAIN_ProbeSourceManager());
  EXPECT_FALSE(session.TWAIN_AcquireImageHandle(host.WindowHandle(), 0));
  EXPECT_EQ(host.Boxes, (std::vector<std::string>{"Unable to load Source Manager (TWAIN_32.DLL)"}));
}

}  // namespace
}  // namespace lumora
