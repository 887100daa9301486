/*
 * Checks the album entry rules: moving and rotating entries, which file names import or drop,
 * building entries and names from paths, clearing an album, the caption text per option and the
 * header taken from a frame setup.
 */
#include "albums/album_rules.h"

#include <gtest/gtest.h>

namespace lumora::albums {
namespace {

// Each entry's quarter turns equal its caption's distance from 'A', which lets the move test check
// that rotation travels with the caption.
std::vector<TAlbumEntry> ThreeEntries() { return {{"/p/a.jpg", "A", 0}, {"/p/b.jpg", "B", 1}, {"/p/c.jpg", "C", 2}}; }

TEST(AlbumRules, MovesKeepCaptionAndRotation) {
  struct Case {
    const char* label;
    bool up;
    std::size_t index;
    std::optional<std::size_t> moved;
    const char* order;  // the captions afterwards
  };
  // A move returns the entry's new index; at either end or past the list it returns nullopt and
  // leaves the order unchanged.
  const Case cases[] = {{"up from the middle", true, 1, 0, "BAC"},
                        {"down from the middle", false, 1, 2, "ACB"},
                        {"up from the first", true, 0, std::nullopt, "ABC"},
                        {"down from the last", false, 2, std::nullopt, "ABC"},
                        {"no such entry", true, 7, std::nullopt, "ABC"}};
  for (const Case& c : cases) {
    auto entries = ThreeEntries();
    const auto moved = c.up ? MoveEntryUp(entries, c.index) : MoveEntryDown(entries, c.index);
    EXPECT_EQ(moved, c.moved) << c.label;
    std::string order;
    for (const auto& e : entries) order += e.Caption;
    EXPECT_EQ(order, c.order) << c.label;
    for (const auto& e : entries) EXPECT_EQ(e.QuarterTurns, e.Caption[0] - 'A') << c.label;
  }
}

TEST(AlbumRules, QuarterTurnsWrapBothWays) {
  TAlbumEntry e{"/a.jpg", "", 0};
  for (int expected : {1, 2, 3, 0}) {
    RotateClockwise(e);
    EXPECT_EQ(e.QuarterTurns, expected);
  }
  RotateCounterClockwise(e);
  // Counter-clockwise from 0 wraps to 3.
  EXPECT_EQ(e.QuarterTurns, 3);
}

TEST(AlbumRules, WhichFilesJoin) {
  struct Case {
    const char* name;
    bool imported, dropped;
  };
  // Extension checks ignore case. Import takes every name here except the .avi ones, while
  // dropping also needs a listed extension after the last dot of the file name.
  const Case cases[] = {
      {"a.jpg", true, true},       {"b.avi", false, false},  {"c.AVI", false, false},
      {"x.jp", true, true},     // ".JP" occurs in the extension list
      {"README", true, false},  // no extension: never a dropped picture
      {"photo.jpeg", true, false}, {"scan.Tif", true, true}, {"shot.wmf", true, true},
      {"dir.d/file", true, false}, {".png", true, true},     {"a.", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImportsFile(c.name), c.imported) << c.name;
    EXPECT_EQ(DropAcceptsFile(c.name), c.dropped) << c.name;
  }
}

TEST(AlbumRules, NewEntriesAndNames) {
  EXPECT_EQ(NewEntry("/home/u/Pictures", "a.jpg"), (TAlbumEntry{"/home/u/Pictures/a.jpg", "", 0}));
  // A trailing slash on the folder is not doubled.
  EXPECT_EQ(NewEntry("/home/u/Pictures/", "a.jpg").FileName, "/home/u/Pictures/a.jpg");
  EXPECT_EQ(NameOf("/home/u/Pictures/a.jpg"), "a.jpg");
  EXPECT_EQ(ExtensionOf("/home/u/my.pics/a"), "");
  EXPECT_EQ(ExtensionOf("/home/u/a.tar.gz"), ".gz");
}

TEST(AlbumRules, NewAlbumHasTheDefaultFontNoNameNoEntries) {
  TAlbum album{ThreeEntries(), {"Liberation Serif", 20, 255, true, true}, "/p/old.alb"};
  ClearAlbum(album);
  EXPECT_TRUE(album.Entries.empty());
  EXPECT_TRUE(album.FileName.empty());
  // Clearing resets the font to the default rather than keeping the album's.
  EXPECT_EQ(album.Font, (TCaptionFont{"Arial", 8, 0, false, false}));
}

TEST(AlbumRules, CaptionTextPerOption) {
  const TAlbumEntry entry{"/p/beach.jpg", "Sunset", 0};
  const auto dateTime = [](const std::string& path) { return path == "/p/beach.jpg" ? "2001:05:12 14:03:22" : "?"; };
  struct Case {
    TCaptionOption option;
    const char* text;
  };
  const Case cases[] = {{TCaptionOption::None, ""},
                        {TCaptionOption::FileName, "beach.jpg"},
                        {TCaptionOption::Caption, "Sunset"},
                        {TCaptionOption::DateTime, "2001:05:12 14:03:22"},
                        {TCaptionOption::FileNameDateTime, "beach.jpg  2001:05:12 14:03:22"},
                        {TCaptionOption::Custom, "Our trip"}};
  for (const Case& c : cases) {
    TFrameSetup setup;
    setup.CaptionOption = c.option;
    setup.CustomCaption = "Our trip";
    EXPECT_EQ(CaptionTextFor(setup, entry, dateTime), c.text) << int(c.option);
  }
}

TEST(AlbumRules, HeaderOfTheSetupAndFont) {
  TFrameSetup setup;
  setup.Rows = 2;
  setup.Columns = 4;
  setup.Border = 60;
  setup.PrintFrames = true;
  setup.CaptionOption = TCaptionOption::Custom;
  const TCaptionFont font{"Arial", 12, 255, true, false};
  // The caption option is stored as its number, Custom being 5, after rows, columns, border and
  // the frames flag.
  EXPECT_EQ(AlbumHeaderOf(setup, font), (album::TAlbumHeader{2, 4, 60, true, 5, font}));
}

}  // namespace
}  // namespace lumora::albums
