/*
 * Checks the frame setup rules: how a change of caption option or placement adjusts the border,
 * how an album header is applied field by field, the contact sheet preset, and how the setup is
 * written as named text values and read back, failing as a whole on any bad value. The border
 * rules seen here are that a caption under the picture needs at least 100, no caption caps the
 * border at 20, and embedding sets it to 10.
 */
#include "albums/frame_setup.h"

#include <gtest/gtest.h>

#include <map>

#include "albums/album_rules.h"

namespace lumora::albums {
namespace {

TFrameSetup WithBorder(int border) {
  TFrameSetup s;
  s.Border = border;
  return s;
}

TEST(FrameSetup, FilenameUnderNeedsBorder100ThenEmbeddingTakesItTo10) {
  // The default placement is under the picture, so choosing a file-name caption raises the border
  // from 20 to 100.
  TFrameSetup s = WithBorder(20);
  ChangeCaptionOption(s, TCaptionOption::FileName);
  EXPECT_EQ(s.Border, 100);
  EXPECT_FALSE(EmbeddedPositionEnabled(s));
  ChangeCaptionPlacement(s, TCaptionPlacement::EmbeddedInImage);
  EXPECT_EQ(s.Border, 10);
  EXPECT_TRUE(EmbeddedPositionEnabled(s));
  // Back under the picture: the caption needs its room again.
  ChangeCaptionPlacement(s, TCaptionPlacement::UnderImage);
  EXPECT_EQ(s.Border, 100);
}

TEST(FrameSetup, RuleTable) {
  struct Case {
    const char* label;
    TFrameSetup before;
    void (*change)(TFrameSetup&);
    int border;
  };
  const auto embedded = [](int border, TCaptionOption option) {
    TFrameSetup s = WithBorder(border);
    s.Placement = TCaptionPlacement::EmbeddedInImage;
    s.CaptionOption = option;
    return s;
  };
  const auto captioned = [](int border) {
    TFrameSetup s = WithBorder(border);
    s.CaptionOption = TCaptionOption::Caption;
    return s;
  };
  // "Same option" shows that the rules run only when the option differs, and "250 stays" shows
  // that 100 is a minimum, not a fixed value.
  const Case cases[] = {
      {"no caption: 150 becomes 20", captioned(150),
       [](TFrameSetup& s) { ChangeCaptionOption(s, TCaptionOption::None); }, 20},
      {"no caption: 15 stays", captioned(15), [](TFrameSetup& s) { ChangeCaptionOption(s, TCaptionOption::None); }, 15},
      {"caption under: 250 stays", WithBorder(250),
       [](TFrameSetup& s) { ChangeCaptionOption(s, TCaptionOption::DateTime); }, 250},
      {"same option is no change", captioned(50),
       [](TFrameSetup& s) { ChangeCaptionOption(s, TCaptionOption::Caption); }, 50},
      {"caption while embedded keeps 10", embedded(10, TCaptionOption::None),
       [](TFrameSetup& s) { ChangeCaptionOption(s, TCaptionOption::Custom); }, 10},
      {"embedding without caption: 20 becomes 10", WithBorder(20),
       [](TFrameSetup& s) { ChangeCaptionPlacement(s, TCaptionPlacement::EmbeddedInImage); }, 10},
      {"under without caption: 10 stays", embedded(10, TCaptionOption::None),
       [](TFrameSetup& s) { ChangeCaptionPlacement(s, TCaptionPlacement::UnderImage); }, 10},
  };
  for (const Case& c : cases) {
    TFrameSetup s = c.before;
    c.change(s);
    EXPECT_EQ(s.Border, c.border) << c.label;
  }
}

TEST(FrameSetup, AlbumHeaderAppliesInFileOrderSoTheRulesSeeTheNewBorder) {
  struct Case {
    const char* label;
    TCaptionOption before;
    int headerBorder, headerOption, border;
  };
  const Case cases[] = {
      // The border 20 is applied first; the caption option's change then needs 100.
      {"filename after border 20", TCaptionOption::None, 20, 1, 100},
      // Same option as before: no change, the file's border stays.
      {"same option keeps border 20", TCaptionOption::FileName, 20, 1, 20},
      {"no caption after border 300", TCaptionOption::FileName, 300, 0, 20},
      {"no caption keeps border 20", TCaptionOption::FileName, 20, 0, 20},
  };
  // The header's option is compared with the setup's option from before, and the rules then work
  // on the header's border, not the old one.
  for (const Case& c : cases) {
    TFrameSetup s;
    s.CaptionOption = c.before;
    album::TAlbumHeader header;
    header.Rows = 4;
    header.Columns = 5;
    header.Border = c.headerBorder;
    header.PrintFrames = true;
    header.CaptionOption = c.headerOption;
    ApplyAlbumHeader(s, header);
    EXPECT_EQ(s.Border, c.border) << c.label;
    EXPECT_EQ(s.Rows, 4) << c.label;
    EXPECT_EQ(s.Columns, 5) << c.label;
    EXPECT_TRUE(s.PrintFrames) << c.label;
    EXPECT_EQ(int(s.CaptionOption), c.headerOption) << c.label;
  }
}

TEST(FrameSetup, ContactSheetPreset) {
  TFrameSetup s = WithBorder(10);
  s.Placement = TCaptionPlacement::EmbeddedInImage;
  s.CaptionOption = TCaptionOption::Caption;
  // The preset moves an embedded caption back under the picture with a file name and the border of
  // 100 such a caption needs.
  ApplyContactSheet(s);
  EXPECT_EQ(s.Columns, 6);
  EXPECT_EQ(s.Rows, 6);
  EXPECT_EQ(s.ImagesPerSheet(), 36);
  EXPECT_EQ(s.Border, 100);
  EXPECT_EQ(s.CaptionOption, TCaptionOption::FileName);
  EXPECT_EQ(s.Placement, TCaptionPlacement::UnderImage);
}

TEST(FrameSetup, StoredValuesInTheirOrderAndDefaults) {
  TFrameSetup s;
  s.Columns = 4;
  s.PrintFrames = true;
  s.CaptionColor = 0x00FF8000;
  s.EmbeddedPosition = TEmbeddedPosition::TopRight;
  // Values are written by name in a fixed order, with enums and flags as numbers: the colour
  // 0x00FF8000 becomes its decimal 16744448, and TopRight becomes 4.
  const auto stored = StoredValuesOf(s);
  const std::vector<std::pair<std::string, std::string>> expected = {{"PACols", "4"},
                                                                     {"PARows", "3"},
                                                                     {"PABorder", "100"},
                                                                     {"PACaption", "0"},
                                                                     {"PAQuality", "1"},
                                                                     {"BorderEffect", "0"},
                                                                     {"PAFrames", "1"},
                                                                     {"CaptionPlacement", "0"},
                                                                     {"TransparentBackground", "0"},
                                                                     {"CaptionColor", "16744448"},
                                                                     {"EmbeddedPosition", "4"}};
  EXPECT_EQ(stored, expected);

  // Nothing stored: the defaults.
  const auto fresh = ReadStoredFrameSetup(s, [](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, TFrameSetup{});
}

TEST(FrameSetup, StoredValuesReadBackOrFailAsAWhole) {
  TFrameSetup written;
  written.Columns = 6;
  written.Rows = 1;
  written.Border = 370;
  written.PrintFrames = true;
  written.CaptionOption = TCaptionOption::FileNameDateTime;
  written.Placement = TCaptionPlacement::EmbeddedInImage;
  written.EmbeddedPosition = TEmbeddedPosition::TopLeft;
  written.TransparentBackground = true;
  // A negative colour must survive the round trip as text.
  written.CaptionColor = -2147483633;
  written.BorderEffect = TBorderEffect::Bevel;
  written.Quality = TResizeQuality::Best;
  // std::less<> lets find take the string_view name without building a std::string.
  std::map<std::string, std::string, std::less<>> store;
  for (const auto& [name, text] : StoredValuesOf(written)) store[name] = text;
  const auto lookup = [&store](std::string_view name) -> std::optional<std::string> {
    const auto it = store.find(name);
    if (it == store.end()) return std::nullopt;
    return it->second;
  };
  TFrameSetup current;
  current.CustomCaption = "Holiday";
  const auto read = ReadStoredFrameSetup(current, lookup);
  ASSERT_TRUE(read);
  TFrameSetup expected = written;
  expected.CustomCaption = "Holiday";  // never stored, kept from the run
  EXPECT_EQ(*read, expected);

  struct Bad {
    const char* name;
    const char* text;
  };
  // Any one bad value fails the whole read: text that is not a number, seven columns, a border of
  // 5, caption option 6, a colour past 32 bits, or an empty text, which unlike a missing name is
  // not replaced by the default.
  for (const Bad& bad : {Bad{"PACols", "abc"}, Bad{"PACols", "7"}, Bad{"PABorder", "5"}, Bad{"PACaption", "6"},
                         Bad{"CaptionColor", "99999999999"}, Bad{"EmbeddedPosition", ""}}) {
    auto copy = store;
    copy[bad.name] = bad.text;
    const auto failed = ReadStoredFrameSetup(current, [&copy](std::string_view name) -> std::optional<std::string> {
      const auto it = copy.find(name);
      if (it == copy.end()) return std::nullopt;
      return it->second;
    });
    EXPECT_FALSE(failed) << bad.name << "=" << bad.text;
  }
  // Flags take "1" as on and any other text as off.
  store["PAFrames"] = "yes";
  const auto flags = ReadStoredFrameSetup(current, lookup);
  ASSERT_TRUE(flags);
  EXPECT_FALSE(flags->PrintFrames);
}

}  // namespace
}  // namespace lumora::albums
