/*
 * Tests for the INI document: parsing of entries, section headers and comment lines, lookup that
 * ignores ASCII case, duplicates and removal, and a Set, Serialize and Parse round trip that must
 * give back every byte of section names, names and values. Hostile and oversized texts are parsed,
 * serialized and parsed again to check that reading never breaks and that the second parse equals
 * the first.
 */
#include "formats/ini_file.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

// The text opens with a UTF-8 byte order mark and mixes CRLF and LF endings. The comment lines,
// the line without '=' and the line with an empty name give no entry, so only Width and BG Color
// belong to the unnamed section before the first header.
TEST(IniFile, ReadsEntriesSectionsAndComments) {
  const auto doc = TIniDocument::Parse(
      "\xEF\xBB\xBF"
      "Width=620\r\n"
      "; a comment\n"
      "# another\n"
      "BG Color = -1\n"
      "no equals sign here\n"
      "=nameless\n"
      "[Position]\n"
      "Left=12\n"
      "[Values]\n"
      "Left=99");
  EXPECT_EQ(doc.Get("", "Width"), "620");
  // Blanks around the '=' belong to neither side: " BG Color = -1" reads back as name "BG Color"
  // and value "-1".
  EXPECT_EQ(doc.Get("", "BG Color"), "-1");
  EXPECT_EQ(doc.Get("", "bg color"), "-1");  // names ignore ASCII case
  // Section names also ignore case, and the same name in two sections keeps two separate values.
  EXPECT_EQ(doc.Get("position", "Left"), "12");
  EXPECT_EQ(doc.Get("Values", "Left"), "99");
  EXPECT_FALSE(doc.Get("", "Left").has_value());
  EXPECT_FALSE(doc.Get("", "no equals sign here").has_value());
  EXPECT_FALSE(doc.Get("", "").has_value());
}

// A line that ends right after '=' stores an empty string, which Get returns as present rather
// than as no value.
TEST(IniFile, EmptyValueIsNotMissing) {
  const auto doc = TIniDocument::Parse("JPG Editor=\n");
  ASSERT_TRUE(doc.Get("", "JPG Editor").has_value());
  EXPECT_EQ(*doc.Get("", "JPG Editor"), "");
}

// The second line matches the first name without regard to case, so it overwrites that entry in
// place rather than adding one, and the stored name keeps the first spelling.
TEST(IniFile, LaterDuplicateWinsAndKeepsFirstSpelling) {
  const auto doc = TIniDocument::Parse("Seconds=4\nSECONDS=9\n");
  EXPECT_EQ(doc.Get("", "Seconds"), "9");
  ASSERT_EQ(doc.Sections().size(), 1u);
  ASSERT_EQ(doc.Sections()[0].entries.size(), 1u);
  EXPECT_EQ(doc.Sections()[0].entries[0].name, "Seconds");
}

struct RoundTripCase {
  const char* label;
  std::string section, name, value;
};

class IniRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The entry under test sits between an entry in the unnamed section and one in a later section, so
// a value or name that leaked across a line or section break would also spoil its neighbours'
// read-back; the final check compares whole documents.
TEST_P(IniRoundTrip, EveryByteReadsBack) {
  const auto& c = GetParam();
  TIniDocument doc;
  doc.Set("", "Before", "x");
  doc.Set(c.section, c.name, c.value);
  doc.Set("Other", "After", "y");
  const std::string text = doc.Serialize();
  const auto back = TIniDocument::Parse(text);
  EXPECT_EQ(back.Get(c.section, c.name), c.value) << text;
  EXPECT_EQ(back.Get("", "Before"), "x");
  EXPECT_EQ(back.Get("Other", "After"), "y");
  EXPECT_TRUE(back == doc) << text;
}

// The cases cover text that INI syntax would otherwise swallow or misread: edge blanks, line
// breaks, backslashes and escape-like text, NUL and control bytes, '=', comment and header marks
// in names, a BOM-like prefix, and both valid and invalid UTF-8. The NUL cases use the
// length-taking string constructor so the embedded zero is kept.
INSTANTIATE_TEST_SUITE_P(
    Values, IniRoundTrip,
    testing::Values(
        RoundTripCase{"plain", "", "Width", "620"},
        RoundTripCase{"spaced_name", "", "Confirm Deletions", "1"},
        RoundTripCase{"command_line", "", "JPG Editor", "gimp --new-instance \"%1\" a=b; c#d"},
        RoundTripCase{"edge_blanks", "", "  padded  ", "  two spaces each side  "},
        RoundTripCase{"leading_tab", "", "Tabbed", "\tafter tab"},
        RoundTripCase{"newlines", "", "Multi", "line one\nline two\r\nthree\r"},
        RoundTripCase{"backslashes", "", "Directory", "c:\\ and \\x41 and \\n literally\\"},
        RoundTripCase{"nul_and_controls", "", std::string("a\0b", 3), std::string("\0\x01\x7F", 3)},
        RoundTripCase{"equals_in_name", "", "a=b", "=c="},
        RoundTripCase{"comment_like_name", "", ";not a comment", "#x"},
        RoundTripCase{"header_like_name", "", "[Values]", "[x]"},
        RoundTripCase{"bom_like_name", "", "\xEF\xBB\xBFname", "v"},
        RoundTripCase{"utf8", "", "Caption", "Fotos \xC3\xA9t\xC3\xA9 2026"},
        RoundTripCase{"invalid_utf8", "", "\xFF\xFE", "\xC3\x28"},
        RoundTripCase{"section_with_bracket", "Odd]Name", "k", "v"},
        RoundTripCase{"section_with_newline", "Two\nLines", "k", "v"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.label); });

// Whatever the parser makes of a broken line must survive its own serialization, so each case is
// parsed twice and the two documents must compare equal.
TEST(IniFile, HostileInputNeverBreaksTheReader) {
  const std::string cases[] = {
      "",
      "[",
      "[unterminated\nk=v",
      "\\",
      "k=\\x",
      "k=\\x4",
      "k=\\xZZ",
      std::string("k=v\0w\n", 6),
      std::string(5000, '['),
      std::string(5000, '='),
      "[]\nk=v",
      "\r\r\r\n\n",
  };
  for (const std::string& text : cases) {
    const auto doc = TIniDocument::Parse(text);
    const auto again = TIniDocument::Parse(doc.Serialize());
    EXPECT_TRUE(again == doc) << testing::PrintToString(text);
  }
  // An incomplete \x escape stays as its literal characters, and an empty header [] names the
  // unnamed section.
  EXPECT_EQ(TIniDocument::Parse("k=\\x4").Get("", "k"), "\\x4");
  EXPECT_EQ(TIniDocument::Parse("[]\nk=v").Get("", "k"), "v");
}

// The text is one byte over kMaxIniFileBytes, padded with newlines; the whole document then reads
// as empty, so even the valid first line is lost.
TEST(IniFile, OversizedTextReadsAsEmpty) {
  std::string text = "Width=620\n";
  text.resize(kMaxIniFileBytes + 1, '\n');
  EXPECT_FALSE(TIniDocument::Parse(text).Get("", "Width").has_value());
}

// Remove matches the name without case and only in the given section: the second call finds
// nothing and returns false, and the same name under [S] stays.
TEST(IniFile, RemoveDeletesOnlyTheNamedValue) {
  auto doc = TIniDocument::Parse("a=1\nb=2\n[S]\na=3\n");
  EXPECT_TRUE(doc.Remove("", "A"));
  EXPECT_FALSE(doc.Remove("", "a"));
  EXPECT_FALSE(doc.Get("", "a").has_value());
  EXPECT_EQ(doc.Get("", "b"), "2");
  EXPECT_EQ(doc.Get("S", "a"), "3");
}

}  // namespace
}  // namespace lumora
