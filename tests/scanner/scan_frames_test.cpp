// Reading scanned frames into pictures: every pixel format the scanner sends, three-pass
// colour, stopping, device errors and frames whose sizes lie.
#include "platform/scanner/scan_frames.h"

#include <gtest/gtest.h>

#include <atomic>

#include "imaging/core/pixel_graphic.h"
#include "imaging/core/size_limits.h"
#include "tests/scanner/fake_scan_source.h"

namespace lumora {
namespace {

using test::TFakeFrame;
using test::TFakeScanSource;
using Bytes = std::vector<std::uint8_t>;

// Builds the parameters the fake source announces for one frame. LastFrame defaults to true, so a
// one-frame script ends the scan, and the three-pass scripts pass false for every plane except the
// final one.
TScanParameters Params(TScanFrameFormat format, int width, int lines, int depth, int bytesPerLine, bool last = true) {
  TScanParameters p;
  p.Format = format;
  p.PixelsPerLine = width;
  p.Lines = lines;
  p.Depth = depth;
  p.BytesPerLine = bytesPerLine;
  p.LastFrame = last;
  return p;
}

// A picture already in the editor: a failed scan must leave it as it was.
void FillWith(TPixelGraphic& image) {
  // Gives the picture a 3-by-2 size and one marked pixel at (1, 1), so ExpectUntouched can tell
  // whether AcquireImage resized it or wrote into it.
  image.Allocate(3, 2, 3);
  image.SetPixel(1, 1, RGBColor(1, 2, 3));
}

// A failed acquisition must neither resize the picture nor change the marked pixel.
void ExpectUntouched(const TPixelGraphic& image) {
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.GetPixel(1, 1), RGBColor(1, 2, 3));
}

// A grey frame three pixels wide with two lines of three bytes each: row 0 is 0, 128, 255 and row
// 1 is 10, 20, 30. GetPixel returns the stored index, and GetRGBPixel looks it up in a grey
// palette where index n gives (n, n, n).
TEST(ScanFrames, GrayEightBitKeepsRowsTopDownWithGreyPalette) {
  TFakeScanSource source;
  source.Frames = {{Params(TScanFrameFormat::Gray, 3, 2, 8, 3), {0, 128, 255, 10, 20, 30}}};
  TPixelGraphic image;
  const TAcquireResult result = AcquireImage(source, image);
  ASSERT_TRUE(result.Ok()) << result.Message;
  ASSERT_EQ(image.BitCount(), 8);
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.GetPixel(1, 0), 128u);
  EXPECT_EQ(image.GetPixel(2, 1), 30u);
  EXPECT_EQ(image.GetRGBPixel(1, 0), RGBColor(128, 128, 128));
  EXPECT_EQ(image.GetRGBPixel(2, 0), RGBColor(255, 255, 255));
  EXPECT_EQ(source.Cancels, 1);  // the session is ended after a complete scan too
}

// The samples go through memcpy, so the bytes are in host order and the test holds on any host.
// The picture keeps each sample's upper eight bits without rounding, so 0x12FF gives 0x12 and not
// 0x13.
TEST(ScanFrames, SixteenBitSamplesKeepTheirHighByte) {
  const std::uint16_t samples[4] = {0x0000, 0x12FF, 0xAB01, 0xFFFF};  // host byte order
  Bytes bytes(8);
  std::memcpy(bytes.data(), samples, 8);
  TFakeScanSource gray;
  gray.Frames = {{Params(TScanFrameFormat::Gray, 2, 2, 16, 4), bytes}};
  TPixelGraphic image;
  ASSERT_TRUE(AcquireImage(gray, image).Ok());
  EXPECT_EQ(image.GetPixel(0, 0), 0x00u);
  EXPECT_EQ(image.GetPixel(1, 0), 0x12u);
  EXPECT_EQ(image.GetPixel(0, 1), 0xABu);
  EXPECT_EQ(image.GetPixel(1, 1), 0xFFu);

  // One colour pixel of three 16-bit samples takes 6 bytes a line, and each channel keeps its high
  // byte: 0x10FF gives 0x10, 0x2000 gives 0x20 and 0xF0AA gives 0xF0. The picture the grey scan
  // filled is reused here.
  Bytes rgb(6);
  const std::uint16_t colour[3] = {0x10FF, 0x2000, 0xF0AA};
  std::memcpy(rgb.data(), colour, 6);
  TFakeScanSource source;
  source.Frames = {{Params(TScanFrameFormat::RGB, 1, 1, 16, 6), rgb}};
  ASSERT_TRUE(AcquireImage(source, image).Ok());
  EXPECT_EQ(image.GetRGBPixel(0, 0), RGBColor(0x10, 0x20, 0xF0));
}

TEST(ScanFrames, LineartOneIsBlack) {
  // 10 pixels: 1100000001 -> black black white... black; a second row all white.
  TFakeScanSource source;
  // Ten pixels at one bit need two bytes a line. Bits are read from the most significant end:
  // 0b11000000 gives pixels 0 and 1, and the second set bit of 0b01000000 is pixel 9. The low six
  // bits of that byte are padding. A set bit is black, the reverse of the grey scale.
  source.Frames = {{Params(TScanFrameFormat::Gray, 10, 2, 1, 2), {0b11000000, 0b01000000, 0, 0}}};
  TPixelGraphic image;
  ASSERT_TRUE(AcquireImage(source, image).Ok());
  // A one-bit grey frame becomes a 1-bit picture, not 8-bit grey.
  ASSERT_EQ(image.BitCount(), 1);
  const TColor black = RGBColor(0, 0, 0), white = RGBColor(255, 255, 255);
  const TColor expected[10] = {black, black, white, white, white, white, white, white, white, black};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(image.GetRGBPixel(x, 0), expected[x]) << x;
    EXPECT_EQ(image.GetRGBPixel(x, 1), white) << x;
  }
}

TEST(ScanFrames, OnePassAndThreePassColourGiveTheSamePicture) {
  // Two pixels: (10, 20, 30) and (200, 100, 50).
  TFakeScanSource onePass;
  onePass.Frames = {{Params(TScanFrameFormat::RGB, 2, 1, 8, 6), {10, 20, 30, 200, 100, 50}}};
  // In three-pass mode each colour plane arrives as its own frame of one byte per pixel, so a line
  // is 2 bytes.
  TFakeScanSource threePass;
  // Planes may come in any order; only the last one says so.
  threePass.Frames = {{Params(TScanFrameFormat::Green, 2, 1, 8, 2, false), {20, 100}},
                      {Params(TScanFrameFormat::Red, 2, 1, 8, 2, false), {10, 200}},
                      {Params(TScanFrameFormat::Blue, 2, 1, 8, 2, true), {30, 50}}};
  // Both sources run through the same checks. The three planes must be merged into a 24-bit
  // picture, with each plane placed by its format and not by the order it arrived in.
  for (TFakeScanSource* source : {&onePass, &threePass}) {
    TPixelGraphic image;
    const TAcquireResult result = AcquireImage(*source, image);
    ASSERT_TRUE(result.Ok()) << result.Message;
    ASSERT_EQ(image.BitCount(), 24);
    EXPECT_EQ(image.GetRGBPixel(0, 0), RGBColor(10, 20, 30));
    EXPECT_EQ(image.GetRGBPixel(1, 0), RGBColor(200, 100, 50));
  }
}

TEST(ScanFrames, OneBitColourSamplesAreFullIntensity) {
  TFakeScanSource source;
  // Three bits per pixel, packed from the most significant end: 101 and 011, then two padding
  // bits. Each set bit becomes 255.
  source.Frames = {{Params(TScanFrameFormat::RGB, 2, 1, 1, 1), {0b10101100}}};  // (1,0,1) (0,1,1)
  TPixelGraphic image;
  ASSERT_TRUE(AcquireImage(source, image).Ok());
  EXPECT_EQ(image.GetRGBPixel(0, 0), RGBColor(255, 0, 255));
  EXPECT_EQ(image.GetRGBPixel(1, 0), RGBColor(0, 255, 255));
}

// Lines of -1 means the height is not announced. Seven bytes at two per line make three complete
// rows, and the seventh byte is dropped. Pixel (1, 2) is the sixth byte, 6.
TEST(ScanFrames, UnknownHeightTakesTheCompleteRowsSent) {
  TFakeScanSource source;
  // Three whole rows and a partial fourth (hand-held scanners stop anywhere).
  source.Frames = {{Params(TScanFrameFormat::Gray, 2, -1, 8, 2), {1, 2, 3, 4, 5, 6, 7}}};
  TPixelGraphic image;
  ASSERT_TRUE(AcquireImage(source, image).Ok());
  EXPECT_EQ(image.Height(), 3);
  EXPECT_EQ(image.GetPixel(1, 2), 6u);
}

TEST(ScanFrames, PaddedLinesAreSkipped) {
  TFakeScanSource source;
  // BytesPerLine of 4 is larger than the two pixel bytes, so the trailing 99s of each line are
  // skipped and row 1 starts at byte 4.
  source.Frames = {{Params(TScanFrameFormat::Gray, 2, 2, 8, 4), {1, 2, 99, 99, 3, 4, 99, 99}}};
  TPixelGraphic image;
  ASSERT_TRUE(AcquireImage(source, image).Ok());
  EXPECT_EQ(image.GetPixel(0, 1), 3u);
  EXPECT_EQ(image.GetPixel(1, 1), 4u);
}

// One scripted failure: the frames the fake source returns, and the status AcquireImage must
// report for them.
struct THostileCase {
  const char* Name;
  std::vector<TFakeFrame> Frames;
  TScanStatus Expected;
};

TEST(ScanFrames, HostileOrBrokenFramesFailWithoutTouchingThePicture) {
  using F = TScanFrameFormat;
  // For example, "truncated frame" announces 4 by 3 pixels at 4 bytes a line, which is 12 bytes,
  // but sends 10. "huge announced size" must be refused from the announced size alone, although
  // only 3 bytes follow. Device failures such as Jammed and IOError come back as they are and are
  // not turned into BadFrame.
  const std::vector<THostileCase> cases = {
      {"truncated frame", {{Params(F::Gray, 4, 3, 8, 4), Bytes(10)}}, TScanStatus::BadFrame},
      {"more data than announced", {{Params(F::Gray, 2, 1, 8, 2), Bytes(5)}}, TScanStatus::BadFrame},
      {"empty frame of unknown height", {{Params(F::Gray, 2, -1, 8, 2), Bytes(1)}}, TScanStatus::BadFrame},
      {"line shorter than its pixels", {{Params(F::RGB, 4, 1, 8, 11), Bytes(11)}}, TScanStatus::BadFrame},
      {"negative line length", {{Params(F::Gray, 4, 1, 8, -4), Bytes(4)}}, TScanStatus::BadFrame},
      {"absurd line length", {{Params(F::Gray, 4, 1, 8, 1 << 30), Bytes(4)}}, TScanStatus::BadFrame},
      {"zero width", {{Params(F::Gray, 0, 1, 8, 0), Bytes()}}, TScanStatus::BadFrame},
      {"zero lines", {{Params(F::Gray, 1, 0, 8, 1), Bytes()}}, TScanStatus::BadFrame},
      {"lines below -1", {{Params(F::Gray, 1, -5, 8, 1), Bytes(1)}}, TScanStatus::BadFrame},
      {"depth 4", {{Params(F::Gray, 2, 1, 4, 1), Bytes(1)}}, TScanStatus::BadFrame},
      {"huge announced size", {{Params(F::RGB, 1000000, 1000000, 8, 3000000), Bytes(3)}}, TScanStatus::BadFrame},
      {"width beyond any picture", {{Params(F::Gray, 0x7FFFFFFF, 1, 8, 0x7FFFFFFF), Bytes(3)}}, TScanStatus::BadFrame},
      {"grey frame after a plane",
       {{Params(F::Red, 1, 1, 8, 1, false), Bytes(1)}, {Params(F::Gray, 1, 1, 8, 1), Bytes(1)}},
       TScanStatus::BadFrame},
      {"same plane twice",
       {{Params(F::Red, 1, 1, 8, 1, false), Bytes(1)},
        {Params(F::Red, 1, 1, 8, 1, false), Bytes(1)},
        {Params(F::Blue, 1, 1, 8, 1), Bytes(1)}},
       TScanStatus::BadFrame},
      {"planes of different widths",
       {{Params(F::Red, 1, 1, 8, 1, false), Bytes(1)},
        {Params(F::Green, 2, 1, 8, 2, false), Bytes(2)},
        {Params(F::Blue, 1, 1, 8, 1), Bytes(1)}},
       TScanStatus::BadFrame},
      {"planes of different heights",
       {{Params(F::Red, 1, -1, 8, 1, false), Bytes(2)},
        {Params(F::Green, 1, -1, 8, 1, false), Bytes(1)},
        {Params(F::Blue, 1, -1, 8, 1), Bytes(1)}},
       TScanStatus::BadFrame},
      {"missing plane",
       {{Params(F::Red, 1, 1, 8, 1, false), Bytes(1)}, {Params(F::Blue, 1, 1, 8, 1), Bytes(1)}},
       TScanStatus::BadFrame},
      {"planes that never end",
       {{Params(F::Red, 1, 1, 8, 1, false), Bytes(1)},
        {Params(F::Green, 1, 1, 8, 1, false), Bytes(1)},
        {Params(F::Blue, 1, 1, 8, 1, false), Bytes(1)},
        {Params(F::Red, 1, 1, 8, 1, false), Bytes(1)}},
       TScanStatus::BadFrame},
      {"paper jam while reading", {{Params(F::Gray, 1, 2, 8, 1), Bytes(1), TScanStatus::Jammed}}, TScanStatus::Jammed},
      {"cable pulled", {{Params(F::Gray, 1, 2, 8, 1), Bytes(1), TScanStatus::IOError}}, TScanStatus::IOError},
  };
  // Every case starts with the picture filled. Each must give a non-empty message and exactly one
  // Cancel on the source, and must leave the picture as it was, even when rows were read before
  // the failure.
  for (const THostileCase& c : cases) {
    TFakeScanSource source;
    source.Frames = c.Frames;
    TPixelGraphic image;
    FillWith(image);
    const TAcquireResult result = AcquireImage(source, image);
    EXPECT_EQ(result.Status, c.Expected) << c.Name;
    EXPECT_FALSE(result.Message.empty()) << c.Name;
    EXPECT_EQ(source.Cancels, 1) << c.Name;
    ExpectUntouched(image);
  }
}

// A refusal from Start or GetParameters is returned with its status unchanged and a fixed text for
// the user.
TEST(ScanFrames, DeviceRefusalsReportTheirReason) {
  struct TCase {
    TScanStatus Start, Parameters;
    TScanStatus Expected;
    const char* Text;
  };
  const TCase cases[] = {
      {TScanStatus::DeviceBusy, TScanStatus::Good, TScanStatus::DeviceBusy, "The scanner is busy."},
      {TScanStatus::CoverOpen, TScanStatus::Good, TScanStatus::CoverOpen, "The scanner cover is open."},
      {TScanStatus::NoDocuments, TScanStatus::Good, TScanStatus::NoDocuments, "The document feeder is empty."},
      {TScanStatus::Good, TScanStatus::Invalid, TScanStatus::Invalid, "The scanner rejected the settings."},
  };
  for (const TCase& c : cases) {
    TFakeScanSource source;
    // The frame itself is valid, so only the scripted Start and GetParameters statuses can make
    // the scan fail.
    source.Frames = {{Params(TScanFrameFormat::Gray, 1, 1, 8, 1), Bytes(1)}};
    source.StartStatus = c.Start;
    source.ParametersStatus = c.Parameters;
    TPixelGraphic image;
    FillWith(image);
    const TAcquireResult result = AcquireImage(source, image);
    EXPECT_EQ(result.Status, c.Expected);
    EXPECT_EQ(result.Message, c.Text);
    ExpectUntouched(image);
  }
}

TEST(ScanFrames, StopFromProgressOrFlagEndsTheScanAndKeepsThePicture) {
  // A 10-by-10 grey frame, so 100 bytes in all.
  const TScanParameters p = Params(TScanFrameFormat::Gray, 10, 10, 8, 10);
  {
    TFakeScanSource source;
    source.Frames = {{p, Bytes(100)}};
    std::int64_t lastDone = 0, lastTotal = 0;
    TAcquireControl control;
    // Progress receives the bytes read so far and the announced total of 100. Returning true asks
    // to stop, which happens here once 30 or more bytes are in.
    control.Progress = [&](std::int64_t done, std::int64_t total) {
      lastDone = done;
      lastTotal = total;
      return done >= 30;
    };
    TPixelGraphic image;
    FillWith(image);
    const TAcquireResult result = AcquireImage(source, image, control);
    EXPECT_EQ(result.Status, TScanStatus::Cancelled);
    EXPECT_EQ(lastTotal, 100);
    EXPECT_LT(lastDone, 100);
    EXPECT_EQ(source.Cancels, 1);
    ExpectUntouched(image);
  }
  {
    TFakeScanSource source;
    source.Frames = {{p, Bytes(100)}};
    // The stop flag is set before the call, so AcquireImage must check it before the first read,
    // which leaves Reads at 0.
    std::atomic<bool> stop{true};
    TAcquireControl control;
    control.Stop = &stop;
    TPixelGraphic image;
    FillWith(image);
    EXPECT_EQ(AcquireImage(source, image, control).Status, TScanStatus::Cancelled);
    EXPECT_EQ(source.Reads, 0);
    ExpectUntouched(image);
  }
}

TEST(ScanFrames, PictureLimitsBoundTheAnnouncedSize) {
  TImageLimits small;
  small.MaxDimension = 100;
  small.MaxPixelBytes = 1000;
  // For the rest of this test the limits are 100 pixels per side and 1000 bytes of pixels.
  TScopedImageLimits scoped(small);
  // Width 101 and height 101 each exceed MaxDimension. 100 by 100 colour pixels at 3 bytes each is
  // 30000 bytes, far above MaxPixelBytes.
  const TScanParameters cases[] = {
      Params(TScanFrameFormat::Gray, 101, 1, 8, 101),
      Params(TScanFrameFormat::Gray, 1, 101, 8, 1),
      Params(TScanFrameFormat::RGB, 100, 100, 8, 300),
  };
  for (const TScanParameters& p : cases) {
    TFakeScanSource source;
    // One line of data is enough, because the refusal must come from the announced size before any
    // read.
    source.Frames = {{p, Bytes(std::size_t(p.BytesPerLine))}};
    TPixelGraphic image;
    EXPECT_EQ(AcquireImage(source, image).Status, TScanStatus::BadFrame) << p.PixelsPerLine << "x" << p.Lines;
    EXPECT_EQ(source.Reads, 0);  // refused before reading or allocating
  }
  // Frames whose unpacked picture is larger than the bytes sent: 8-bit rows padded to 4
  // bytes, 1-bit colour unpacked to 24 bits.
  const TScanParameters growing[] = {Params(TScanFrameFormat::Gray, 10, -1, 8, 10),
                                     Params(TScanFrameFormat::RGB, 8, -1, 1, 3)};
  // The heights are unknown, so only the unpacked size can catch these. Grey rows of 10 bytes pad
  // to 12, so 90 rows make 1080 bytes against 900 sent. One-bit colour turns 3 bytes into 24, so
  // 90 rows make 2160 bytes against 270 sent.
  for (const TScanParameters& p : growing) {
    TFakeScanSource source;
    source.Frames = {{p, Bytes(std::size_t(p.BytesPerLine) * 90)}};
    TPixelGraphic image;
    EXPECT_EQ(AcquireImage(source, image).Status, TScanStatus::BadFrame) << p.Depth;
  }
  // A frame of unknown height cannot outgrow the limits either.
  TFakeScanSource endless;
  // 2000 bytes at 10 per line is 200 rows. That exceeds MaxDimension of 100, so the scan is
  // refused even though no height was announced.
  endless.Frames = {{Params(TScanFrameFormat::Gray, 10, -1, 8, 10), Bytes(2000)}};
  TPixelGraphic image;
  EXPECT_EQ(AcquireImage(endless, image).Status, TScanStatus::BadFrame);
}

}  // namespace
}  // namespace lumora
