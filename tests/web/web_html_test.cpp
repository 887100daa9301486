// Text and addresses in published pages: escaping, percent-encoding, colours.
#include "web/web_html.h"

#include <gtest/gtest.h>

namespace lumora::web {
namespace {

// Each case pairs an input with its exact expected output. An existing entity such as "&amp;" is
// escaped again, so text must be escaped exactly once. UTF-8 bytes and "%" pass through unchanged.
TEST(WebHtml, EscapesText) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  const Case cases[] = {{"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
                        {"Tom & Jerry", "Tom &amp; Jerry"},
                        {"&amp;", "&amp;amp;"},
                        {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
                        {"it's", "it&#39;s"},
                        {"caf\xC3\xA9 \xE2\x82\xAC 100%", "caf\xC3\xA9 \xE2\x82\xAC 100%"}};
  for (const Case& c : cases) EXPECT_EQ(EscapeHtml(c.text), c.escaped) << c.text;
}

// Per these cases, "/" is encoded as %2F, so a file name can never add a folder level to the
// address. Multibyte UTF-8 is encoded byte by byte with upper-case hex. Letters, digits, "_", "-",
// "~" and "." stay as they are.
TEST(WebHtml, EncodesFileNamesAsOneUrlSegment) {
  struct Case {
    const char* name;
    const char* url;
  };
  const Case cases[] = {
      {"a b.jpg", "a%20b.jpg"},      {"#1?.jpg", "%231%3F.jpg"},           {"100%.jpg", "100%25.jpg"},
      {"x/y.jpg", "x%2Fy.jpg"},      {"caf\xC3\xA9.jpg", "caf%C3%A9.jpg"}, {"a\"b<c>&.jpg", "a%22b%3Cc%3E%26.jpg"},
      {"tm_A-1~.jpg", "tm_A-1~.jpg"}};
  for (const Case& c : cases) EXPECT_EQ(EncodeUrlSegment(c.name), c.url) << c.name;
  // FileUrl gives the same result as EncodeUrlSegment for a plain file name.
  EXPECT_EQ(FileUrl("a&b.jpg"), "a%26b.jpg");
}

// Colours hold red in the low byte. RgbHex writes red, green, blue in that order, so 0x0000FF
// prints as FF0000.
TEST(WebHtml, ColoursAreRedGreenBlue) {
  EXPECT_EQ(RgbHex(RGBColor(255, 255, 255)), "FFFFFF");
  EXPECT_EQ(RgbHex(0x0000FF), "FF0000");  // pure red
  EXPECT_EQ(RgbHex(0xFF0000), "0000FF");  // blue
  EXPECT_EQ(RgbHex(RGBColor(0x12, 0xAB, 0x0C)), "12AB0C");
}

}  // namespace
}  // namespace lumora::web
