/*
 * Checks the one-line request that carries a path to a running program. OpenRequest wraps a path
 * into an Open macro, or refuses it. ParseRequest splits request text into macros, or drops it
 * when it is too long. LastOpenPath takes the path from the last Open macro. Round trips show that
 * any accepted name comes back exactly.
 */
#include "formats/open_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::requests {
namespace {

// Each parameter is a raw path handed to OpenRequest.
class OpenRequestPath : public testing::TestWithParam<std::string> {};

// Whatever the name holds, the running program gets exactly that name back.
TEST_P(OpenRequestPath, TravelsUnchanged) {
  const auto request = OpenRequest(GetParam());
  ASSERT_TRUE(request.has_value());
  // Every request ends with a newline.
  EXPECT_EQ(request->back(), '\n');
  const auto macros = ParseRequest(*request);
  // Exactly one macro must result, so nothing in the name may split the request.
  ASSERT_TRUE(macros.has_value());
  ASSERT_EQ(macros->size(), 1u);
  EXPECT_EQ(LastOpenPath(*macros), GetParam());
}

// These names contain shell characters, quotes, brackets, a tab, leading and trailing spaces, and
// non-ASCII letters. They also include fragments of the closing sequence that stop short of the
// full '")]'.
INSTANTIATE_TEST_SUITE_P(Names, OpenRequestPath,
                         testing::Values("/home/u/a.jpg", "/home/u/with space.png", "/tmp/-rf.jpg",
                                         "/tmp/$(touch x);rm.jpg", "/tmp/\"quoted\".jpg", "/tmp/a\")]x.jpg",
                                         "/tmp/][brackets][.jpg", "/tmp/ends with quote\"", "/tmp/ä ö.jpg",
                                         "/tmp/tab\there.jpg", " /lead and trail space ", ")][", ")][x.jpg"));

// Refused: newline, CR and NUL, which would end or cut the line; the whole '")]' sequence, which
// would close the macro early; and a name that alone fills kMaxRequestBytes.
TEST(OpenRequest, RefusesNamesThatCannotTravelAsOneMacro) {
  EXPECT_FALSE(OpenRequest("/a\nb.jpg").has_value());
  EXPECT_FALSE(OpenRequest("/a\rb.jpg").has_value());
  EXPECT_FALSE(OpenRequest(std::string_view("/a\0b.jpg", 8)).has_value());
  EXPECT_FALSE(OpenRequest("/a\")][b.jpg").has_value());
  EXPECT_FALSE(OpenRequest(std::string(kMaxRequestBytes, 'x')).has_value());
}

// One byte over kMaxRequestBytes discards everything, even a valid macro at the front. The same
// text cut to exactly kMaxRequestBytes parses, so the limit is inclusive.
TEST(OpenRequest, OversizedRequestIsDroppedWhole) {
  const std::string request = "[Open(\"/a.jpg\")]\n" + std::string(kMaxRequestBytes, ' ');
  EXPECT_FALSE(ParseRequest(request).has_value());
  EXPECT_TRUE(ParseRequest(request.substr(0, kMaxRequestBytes)).has_value());
}

// "label" names the test instance, "macros" is the expected split, and "shown" is what
// LastOpenPath should give.
struct MacroCase {
  const char* label;
  std::string request;
  std::vector<std::string> macros;
  std::optional<std::string> shown;
};

class RequestMacros : public testing::TestWithParam<MacroCase> {};

TEST_P(RequestMacros, SplitsAndPicksTheLastOpen) {
  const auto& c = GetParam();
  const auto macros = ParseRequest(c.request);
  ASSERT_TRUE(macros.has_value());
  EXPECT_EQ(*macros, c.macros);
  EXPECT_EQ(LastOpenPath(*macros), c.shown);
}

// Blank lines give no macros. A macro ends at ']', so two can share a line and a trailing "[x" is
// its own macro. The last Open macro wins and others are ignored. Open is matched
// case-sensitively. Without quotes the whole macro text comes back. An unclosed quote yields the
// rest of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestMacros,
    testing::Values(MacroCase{"empty", "", {}, std::nullopt}, MacroCase{"blank_lines", "\n \r\n\t\n", {}, std::nullopt},
                    MacroCase{"crlf", "[Open(\"/a.jpg\")]\r\n", {"[Open(\"/a.jpg\")]"}, "/a.jpg"},
                    MacroCase{"two_in_a_line",
                              "[Open(\"/a.jpg\")][Open(\"/b.jpg\")]",
                              {"[Open(\"/a.jpg\")]", "[Open(\"/b.jpg\")]"},
                              "/b.jpg"},
                    MacroCase{"two_lines",
                              "[Open(\"/a.jpg\")]\n[Open(\"/b.jpg\")]\n",
                              {"[Open(\"/a.jpg\")]", "[Open(\"/b.jpg\")]"},
                              "/b.jpg"},
                    MacroCase{"other_macro_ignored", "[Close()]\n", {"[Close()]"}, std::nullopt},
                    MacroCase{"garbage", "rm -rf /\n", {"rm -rf /"}, std::nullopt},
                    MacroCase{"open_without_quotes", "[Open(/a.jpg)]", {"[Open(/a.jpg)]"}, "[Open(/a.jpg)]"},
                    MacroCase{"open_unclosed_quote", "[Open(\"/a.jpg", {"[Open(\"/a.jpg"}, "/a.jpg"},
                    MacroCase{"open_then_garbage", "[Open(\"/a.jpg\")][x", {"[Open(\"/a.jpg\")]", "[x"}, "/a.jpg"},
                    MacroCase{"lowercase_is_not_open", "[open(\"/a.jpg\")]", {"[open(\"/a.jpg\")]"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace lumora::requests
