/*
 * Checks SetDefaults, which rewrites the text of a MIME-apps list so that one desktop entry comes
 * first for each given type, and ListedFor, which reads back the entries of one group. The
 * expected outputs fix how the rewrite behaves. Lines and groups it does not touch are copied byte
 * for byte. Missing entries and groups are added. The "[Removed Associations]" group loses the
 * desktop entry. Running the rewrite a second time on its own output changes nothing.
 */
#include "formats/mimeapps_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::mimeapps {
namespace {

// Missing entries are added in the order of this list, so image/png always lands after image/jpeg.
const std::vector<std::string> kJpegPng = {"image/jpeg", "image/png"};

// The new entry goes in front of any existing list. A type with no entry gets a line after the
// group's last entry and before its blank separator line. "[X-Custom Group]" is left as is,
// including its malformed value.
TEST(MimeAppsList, KeepsCommentsOtherGroupsAndOtherEntries) {
  const std::string before =
      "# my own notes\n"
      "[Default Applications]\n"
      "text/html=firefox.desktop\n"
      "image/jpeg=eog.desktop\n"
      "\n"
      "[Added Associations]\n"
      "image/jpeg=eog.desktop;gimp.desktop;\n"
      "[X-Custom Group]\n"
      "image/png=weird\n";
  // "eog.desktop" has no trailing semicolon, yet it comes back as "lumora.desktop;eog.desktop;",
  // so every rewritten list ends with ';'.
  const std::string after = SetDefaults(before, kJpegPng, "lumora.desktop");
  EXPECT_EQ(after,
            "# my own notes\n"
            "[Default Applications]\n"
            "text/html=firefox.desktop\n"
            "image/jpeg=lumora.desktop;eog.desktop;\n"
            "image/png=lumora.desktop;\n"
            "\n"
            "[Added Associations]\n"
            "image/jpeg=lumora.desktop;eog.desktop;gimp.desktop;\n"
            "image/png=lumora.desktop;\n"
            "[X-Custom Group]\n"
            "image/png=weird\n");
}

// Absent groups are appended, Default Applications first and then Added Associations, separated by
// a blank line. Text without a final newline first gets one, then the blank line.
TEST(MimeAppsList, AddsMissingGroupsToAnEmptyOrUnendedFile) {
  EXPECT_EQ(SetDefaults("", {"image/gif"}, "lumora.desktop"),
            "[Default Applications]\nimage/gif=lumora.desktop;\n"
            "\n[Added Associations]\nimage/gif=lumora.desktop;\n");
  EXPECT_EQ(SetDefaults("# only a comment", {"image/gif"}, "l.desktop"),
            "# only a comment\n\n[Default Applications]\nimage/gif=l.desktop;\n"
            "\n[Added Associations]\nimage/gif=l.desktop;\n");
}

// A header on an unterminated last line gets a newline after it, so the new entry sits beneath it
// instead of being glued onto the header.
TEST(MimeAppsList, GroupHeaderOnTheUnendedLastLineGetsItsEntryBelow) {
  EXPECT_EQ(SetDefaults("[Default Applications]\nimage/gif=a;\n[Added Associations]", {"image/gif"}, "l.desktop"),
            "[Default Applications]\nimage/gif=l.desktop;a;\n[Added Associations]\nimage/gif=l.desktop;\n");
}

// Starts with only the removal group. The desktop is struck from each list there, other desktops
// stay, and the two default groups are created as in the empty-file case.
TEST(MimeAppsList, TakesUsOutOfRemovedAssociations) {
  const std::string after =
      SetDefaults("[Removed Associations]\nimage/jpeg=lumora.desktop;other.desktop;\nimage/png=lumora.desktop;\n",
                  kJpegPng, "lumora.desktop");
  EXPECT_EQ(ListedFor(after, kRemovedAssociations, "image/jpeg"), std::vector<std::string>{"other.desktop"});
  EXPECT_TRUE(ListedFor(after, kRemovedAssociations, "image/png").empty());
  EXPECT_EQ(after.find("image/png=\n"), std::string::npos);  // an emptied entry goes away
}

// The desktop is already first after one run, so it is neither repeated nor moved.
TEST(MimeAppsList, DoingItTwiceChangesNothingMore) {
  const std::string once = SetDefaults("[Default Applications]\nimage/jpeg=a.desktop\n", kJpegPng, "lumora.desktop");
  EXPECT_EQ(SetDefaults(once, kJpegPng, "lumora.desktop"), once);
}

// Line endings are kept as "\r\n". The type is matched without regard to case but keeps its
// spelling "Image/JPEG". ListedFor finds it with the lowercase spelling too.
TEST(MimeAppsList, KeepsCrLfLinesAndTypeSpelling) {
  const std::string after =
      SetDefaults("[Default Applications]\r\nImage/JPEG=a.desktop;\r\n# c\r\n", {"image/jpeg"}, "lumora.desktop");
  EXPECT_NE(after.find("Image/JPEG=lumora.desktop;a.desktop;\r\n# c\r\n"), std::string::npos);
  EXPECT_EQ(ListedFor(after, kDefaultApplications, "image/jpeg"),
            (std::vector<std::string>{"lumora.desktop", "a.desktop"}));
}

// Only "key=value" lines count as entries. "[broken header" does not start a group, so the last
// line still belongs to Default Applications. Spaces around the key and around each value are
// ignored when matching and reading.
TEST(MimeAppsList, LinesThatAreNotEntriesStayUntouched) {
  const std::string odd =
      "[Default Applications]\n"
      "no equals sign\n"
      "  # indented comment with image/jpeg=x\n"
      "[broken header\n"
      "image/jpeg = spaced.desktop ; b.desktop\n";
  const std::string after = SetDefaults(odd, {"image/jpeg"}, "lumora.desktop");
  EXPECT_NE(after.find("no equals sign\n  # indented comment with image/jpeg=x\n[broken header\n"), std::string::npos);
  EXPECT_EQ(ListedFor(after, kDefaultApplications, "image/jpeg"),
            (std::vector<std::string>{"lumora.desktop", "spaced.desktop", "b.desktop"}));
}

}  // namespace
}  // namespace lumora::mimeapps
