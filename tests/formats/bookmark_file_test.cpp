/*
 * Tests how bookmark text maps to folder lines: the reader splits at each LF, drops one CR
 * directly before it, and keeps blank lines and every other byte. The writer ends every line with
 * CRLF, and only folders that fit on one line are storable.
 */
#include "formats/bookmark_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::bookmarks {
namespace {

struct ParseCase {
  const char* label;
  std::string text;
  std::vector<std::string> lines;
};

class BookmarkParse : public testing::TestWithParam<ParseCase> {};

// Empty text gives no lines, and a final line end does not add an empty last line. Only the single
// CR before an LF is dropped, so "/a\r\r\n" keeps one CR.
TEST_P(BookmarkParse, ReadsTheLinesInOrder) { EXPECT_EQ(ParseBookmarks(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(Cases, BookmarkParse,
                         testing::Values(ParseCase{"empty", "", {}},
                                         ParseCase{"crlf", "/home/a\r\n/mnt/b c\r\n", {"/home/a", "/mnt/b c"}},
                                         ParseCase{"lf", "/home/a\n/mnt/b\n", {"/home/a", "/mnt/b"}},
                                         ParseCase{"mixed", "/a\r\n/b\n/c", {"/a", "/b", "/c"}},
                                         ParseCase{"last_line_without_end", "/a\r\n/b", {"/a", "/b"}},
                                         ParseCase{"blank_line_kept", "/a\r\n\r\n/b\r\n", {"/a", "", "/b"}},
                                         ParseCase{"lone_cr_inside_stays", "/a\rb\n", {"/a\rb"}},
                                         ParseCase{"only_one_cr_taken", "/a\r\r\n", {"/a\r"}},
                                         ParseCase{"ampersand_literal", "/home/R&D\n", {"/home/R&D"}},
                                         ParseCase{"nul_byte", std::string("/a\0b\n", 5), {std::string("/a\0b", 4)}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BookmarkFile, LineOf100000BytesReadsWhole) {
  const std::string longLine(100000, 'x');
  // A 100000-byte line is not split or cut, and the line after it still parses.
  const auto lines = ParseBookmarks("/a\r\n" + longLine + "\r\n/b\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], longLine);
  EXPECT_EQ(lines[2], "/b");
}

TEST(BookmarkFile, WritesCrLfAndReadsBackTheSame) {
  const std::vector<std::string> lines = {"/home/u/Bilder", "", "/mnt/x & y", "/tmp/ä"};
  const std::string text = SerializeBookmarks(lines);
  // The last line also gets CRLF. The blank line and the non-ASCII UTF-8 bytes come back
  // unchanged.
  EXPECT_EQ(text, "/home/u/Bilder\r\n\r\n/mnt/x & y\r\n/tmp/ä\r\n");
  EXPECT_EQ(ParseBookmarks(text), lines);
}

TEST(BookmarkFile, OnlyOneLineFoldersAreStorable) {
  // Shell and quote characters are fine. Any CR, LF or NUL makes a folder unstorable.
  EXPECT_TRUE(IsStorableBookmark("/home/a b;$(x)\"'"));
  EXPECT_FALSE(IsStorableBookmark("/a\nb"));
  EXPECT_FALSE(IsStorableBookmark("/a\rb"));
  EXPECT_FALSE(IsStorableBookmark(std::string_view("/a\0b", 4)));
}

}  // namespace
}  // namespace lumora::bookmarks
