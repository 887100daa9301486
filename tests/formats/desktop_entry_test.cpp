/*
 * Checks desktop entry text built in two layers: QuoteExecArgument turns the program path into one
 * quoted Exec argument, and EscapeValue then applies the file's string-value escaping on top.
 * DesktopEntryText assembles the whole file from a TDesktopEntry.
 */
#include "formats/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora::desktop_entry {
namespace {

struct QuoteCase {
  const char* label;
  std::string argument;
  // quoted is the first layer alone; inFile also has EscapeValue's doubling of every backslash.
  std::string quoted;  // as an Exec argument, before the string-value escaping
  std::string inFile;  // as it stands in the file after "Exec="
};

class ExecQuoting : public testing::TestWithParam<QuoteCase> {};

TEST_P(ExecQuoting, QuotesByTheDesktopEntryRules) {
  const auto& c = GetParam();
  EXPECT_EQ(QuoteExecArgument(c.argument), c.quoted);
  // ExecLine appends the " %f" field code after the quoted program.
  EXPECT_EQ(EscapeValue(ExecLine(c.argument)), c.inFile + " %f");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecQuoting,
    testing::Values(QuoteCase{"plain", "/usr/bin/lumora", "\"/usr/bin/lumora\"", "\"/usr/bin/lumora\""},
                    QuoteCase{"space", "/opt/my apps/lumora", "\"/opt/my apps/lumora\"", "\"/opt/my apps/lumora\""},
                    QuoteCase{"percent", "/opt/100%/lumora", "\"/opt/100%%/lumora\"", "\"/opt/100%%/lumora\""},
                    QuoteCase{"field_code_lookalike", "/opt/%f", "\"/opt/%%f\"", "\"/opt/%%f\""},
                    QuoteCase{"double_quote", "/opt/a\"b", "\"/opt/a\\\"b\"", "\"/opt/a\\\\\"b\""},
                    QuoteCase{"backslash", "/opt/a\\b", "\"/opt/a\\\\b\"", "\"/opt/a\\\\\\\\b\""},
                    QuoteCase{"dollar_and_backtick", "/opt/$(x)`y`", "\"/opt/\\$(x)\\`y\\`\"",
                              "\"/opt/\\\\$(x)\\\\`y\\\\`\""},
                    QuoteCase{"single_quote_and_semicolon", "/opt/it's;x", "\"/opt/it's;x\"", "\"/opt/it's;x\""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DesktopEntry, ValuesEscapeLineBreaksAndLeadingSpace) {
  // Newline, tab, CR and backslash become two-character escapes. Only a leading space becomes \s,
  // and inner and trailing spaces stay.
  EXPECT_EQ(EscapeValue("a\nb\tc\rd\\e"), "a\\nb\\tc\\rd\\\\e");
  EXPECT_EQ(EscapeValue(" lead and inner "), "\\slead and inner ");
}

TEST(DesktopEntry, WholeFileNamesTheProgramAndTheTypes) {
  TDesktopEntry entry;
  entry.Name = "Lumora";
  entry.Comment = "View pictures";
  entry.Program = "/home/u/my apps/lumora";
  entry.Icon = "lumora";
  entry.MimeTypes = {"image/jpeg", "image/png"};
  const std::string text = DesktopEntryText(entry);
  EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
  // Exec carries the quoted path with %f, while TryExec holds the bare path even with spaces in
  // it.
  EXPECT_NE(text.find("\nExec=\"/home/u/my apps/lumora\" %f\n"), std::string::npos);
  EXPECT_NE(text.find("\nTryExec=/home/u/my apps/lumora\n"), std::string::npos);
  // Each MIME type, including the last, is followed by a semicolon.
  EXPECT_NE(text.find("\nMimeType=image/jpeg;image/png;\n"), std::string::npos);
  EXPECT_NE(text.find("\nComment=View pictures\n"), std::string::npos);
  // No GenericName key appears in the output, and the text ends with a newline.
  EXPECT_EQ(text.find("GenericName"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace lumora::desktop_entry
