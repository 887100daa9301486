// The page template: the fixed lines, the table of cells, the page links, the caption
// forms, and that typed texts and file names cannot break out of the page.
#include "web/web_page.h"

#include <gtest/gtest.h>

#include "web/web_names.h"

namespace lumora::web {
namespace {

// Builds cells for p<first>.jpg up to p<first+count-1>.jpg, each with its thumbnail name and the
// same optional caption. The last field is true; the hostile test shows that false renders a cell
// without link or image.
std::vector<TPageCell> Cells(int first, int count, std::optional<std::string> text = {}) {
  std::vector<TPageCell> cells;
  for (int i = first; i < first + count; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jpg";
    cells.push_back({name, ThumbnailName(name), text, true});
  }
  return cells;
}

// The page text ends every line with CR LF, including the last line, so expected pages are joined
// the same way.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Comparing the whole text pins every fixed line and the default style. That style is a white
// background, black text, table border 0, thumbnail border 1, three columns by two rows, and the
// base name myphotos. In the links line the current page number is plain and the others are links.
// With two or more pages each file name carries _N.
TEST(WebPage, SevenEntriesOnThreeByTwoGiveTwoLinkedPages) {
  TPageStyle style;
  style.Title = "Trip";
  style.Header = "Our trip";
  style.Footer = "2001";
  const std::string page1 = Lines({
      "<html>",
      "<head>",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
      "<meta name=\"GENERATOR\" content=\"Lumora Internet ThumbLumo\">",
      "<meta name=\"ProgId\" content=\"Lumora Document\">",
      "<title>Trip</title>",
      "</head>",
      "<body bgcolor=\"#FFFFFF\">",
      "<div align=\"center\">",
      "<center>",
      "<font color=\"#000000\">",
      "<p>Page 1 <a href=\"myphotos_2.html\">2</a></p>",
      "<h1>Our trip</h1>",
      "<table border=\"0\" width=\"1\" height = \"1\" cellspacing=\"0\" cellpadding=\"12\">",
      "<tr>",
      "<td align=\"center\"><a href=\"p1.jpg\"><img border=\"1\" src=\"tm_p1.jpg\"></td>",
      "<td align=\"center\"><a href=\"p2.jpg\"><img border=\"1\" src=\"tm_p2.jpg\"></td>",
      "<td align=\"center\"><a href=\"p3.jpg\"><img border=\"1\" src=\"tm_p3.jpg\"></td>",
      "</tr>",
      "<tr>",
      "<td align=\"center\"><a href=\"p4.jpg\"><img border=\"1\" src=\"tm_p4.jpg\"></td>",
      "<td align=\"center\"><a href=\"p5.jpg\"><img border=\"1\" src=\"tm_p5.jpg\"></td>",
      "<td align=\"center\"><a href=\"p6.jpg\"><img border=\"1\" src=\"tm_p6.jpg\"></td>",
      "</tr>",
      "</table>",
      "<I>2001</I>",
      "</font>",
      "</center>",
      "</div>",
      "</body>",
      "</html>",
  });
  // The arguments after the style are the page number, the page count and that page's cells.
  EXPECT_EQ(PageText(style, 1, 2, Cells(1, 6)), page1);
  // Six entries fill the one page: the same text without the line of page links.
  std::string onePage = page1;
  const std::string links = "<p>Page 1 <a href=\"myphotos_2.html\">2</a></p>\r\n";
  // Removes only the links line; everything else must be identical.
  onePage.erase(onePage.find(links), links.size());
  EXPECT_EQ(PageText(style, 1, 1, Cells(1, 6)), onePage);

  // Page 2 holds a single cell, yet the second row is still written as an empty <tr></tr>, so the
  // row count comes from the style and not from the cells.
  const std::string page2 = PageText(style, 2, 2, Cells(7, 1));
  EXPECT_NE(page2.find("<p>Page <a href=\"myphotos_1.html\">1</a> 2</p>\r\n"), std::string::npos);
  EXPECT_NE(page2.find("<tr>\r\n<td align=\"center\"><a href=\"p7.jpg\"><img border=\"1\" src=\"tm_p7.jpg\"></td>\r\n"
                       "</tr>\r\n<tr>\r\n</tr>\r\n</table>\r\n"),
            std::string::npos);
}

// An empty header is still written as an empty <h1>.
TEST(WebPage, OnePageHasNoLinksLine) {
  TPageStyle style;
  const std::string text = PageText(style, 1, 1, Cells(1, 6));
  EXPECT_EQ(text.find("<p>Page"), std::string::npos);
  EXPECT_NE(text.find("<font color=\"#000000\">\r\n<h1></h1>\r\n"), std::string::npos);
}

// ShowFrames raises the table border to 3. Colours go through RgbHex, so Background 0x0000FF comes
// out as #FF0000 and Text 0xFF0000 as #0000FF. A caption follows the thumbnail after <BR>.
TEST(WebPage, CaptionFormsFramesColoursAndBackground) {
  TPageStyle style;
  style.ShowFrames = true;
  style.Background = 0x0000FF;
  style.Text = 0xFF0000;
  const std::string plain = PageText(style, 1, 1, Cells(1, 1, "p1.jpg"));
  EXPECT_NE(plain.find("<td align=\"center\"><a href=\"p1.jpg\"><img border=\"1\" src=\"tm_p1.jpg\"><BR>p1.jpg</td>"),
            std::string::npos);
  EXPECT_NE(plain.find("<table border=\"3\" width"), std::string::npos);
  EXPECT_NE(plain.find("<body bgcolor=\"#FF0000\">"), std::string::npos);
  EXPECT_NE(plain.find("<font color=\"#0000FF\">"), std::string::npos);
  // With a background image the body tag carries background in place of bgcolor, and the name is
  // percent-encoded (space to %20).
  style.BackgroundImage = "bg_paper 1.jpg";
  // An empty cell list still yields a page.
  EXPECT_NE(PageText(style, 1, 1, {}).find("<body background=\"bg_paper%201.jpg\">\r\n"), std::string::npos);
}

// Typed texts are HTML-escaped and file names percent-encoded, including the base name in page
// links: my "pages" becomes my%20%22pages%22_2.html. A cell whose last field is false shows only
// its escaped caption, with no link and no image.
TEST(WebPage, HostileTextsAndNamesStayText) {
  TPageStyle style;
  style.Title = "</title><script>alert(1)</script>";
  style.Header = "<img src=x onerror=alert(1)>";
  style.Footer = "a & b";
  style.BaseName = "my \"pages\"";
  std::vector<TPageCell> cells = {{"\"><img src=x>.jpg", "tm_\"><img src=x>.jpg", "<script>x</script>", true},
                                  {"#bad?.jpg", "tm_#bad?.jpg", {}, true},
                                  {"broken.jpg", "tm_broken.jpg", "broken <b>.png", false}};
  const std::string text = PageText(style, 1, 2, cells);
  // Together with the next line, this shows that no raw script or image tag survives anywhere in
  // the page.
  EXPECT_EQ(text.find("<script"), std::string::npos);
  EXPECT_EQ(text.find("<img src"), std::string::npos);
  EXPECT_NE(text.find("<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;</title>"), std::string::npos);
  EXPECT_NE(text.find("<I>a &amp; b</I>"), std::string::npos);
  EXPECT_NE(text.find("<a href=\"my%20%22pages%22_2.html\">2</a>"), std::string::npos);
  EXPECT_NE(
      text.find("<a href=\"%22%3E%3Cimg%20src%3Dx%3E.jpg\"><img border=\"1\" src=\"tm_%22%3E%3Cimg%20src%3Dx%3E.jpg\">"
                "<BR>&lt;script&gt;x&lt;/script&gt;</td>"),
      std::string::npos);
  EXPECT_NE(text.find("<a href=\"%23bad%3F.jpg\">"), std::string::npos);
  EXPECT_NE(text.find("<td align=\"center\">broken &lt;b&gt;.png</td>"), std::string::npos);  // no pictures, no link
}

}  // namespace
}  // namespace lumora::web
