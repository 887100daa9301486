/*
 * Builds the HTML text of one album page. It writes a fixed head and body opening, a line of page
 * links when there is more than one page, the header, a table of thumbnail cells filled row by
 * row, then the footer and the closing tags. CellLine and PageLinks each return one line, and
 * PageText gathers all the lines and joins them with CR LF.
 */
#include "web/web_page.h"

#include <algorithm>

#include "web/web_html.h"
#include "web/web_names.h"

namespace lumora::web {

namespace {

// A written cell links its thumbnail to the display image, with its optional text after a line
// break; an unwritten cell shows only its text, or the display name when it has no text.
std::string CellLine(const TPageCell& cell) {
  std::string line = "<td align=\"center\">";
  if (cell.Written) {
    line += "<a href=\"" + FileUrl(cell.Display) + "\"><img border=\"1\" src=\"" + FileUrl(cell.Thumbnail) + "\">";
    if (cell.Text) line += "<BR>" + EscapeHtml(*cell.Text);
  } else {
    line += EscapeHtml(cell.Text.value_or(cell.Display));
  }
  return line + "</td>";
}

// The current page number is plain text and every other number is a link: page 2 of 3 gives "Page
// 1 2 3" with 1 and 3 linked to their page files.
std::string PageLinks(const std::string& base, int page, int pageCount) {
  std::string line = "<p>Page";
  for (int k = 1; k <= pageCount; ++k) {
    const std::string n = std::to_string(k);
    if (k == page) {
      line += " " + n;
    } else {
      line += " <a href=\"" + FileUrl(PageFileName(base, k, pageCount)) + "\">" + n + "</a>";
    }
  }
  return line + "</p>";
}

}  // namespace

std::string PageText(const TPageStyle& style, int page, int pageCount, const std::vector<TPageCell>& cells) {
  std::vector<std::string> lines = {
      "<html>",
      "<head>",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
      "<meta name=\"GENERATOR\" content=\"Lumora Internet ThumbLumo\">",
      "<meta name=\"ProgId\" content=\"Lumora Document\">",
      "<title>" + EscapeHtml(style.Title) + "</title>",
      "</head>",
      style.BackgroundImage.empty() ? "<body bgcolor=\"#" + RgbHex(style.Background) + "\">"
                                    : "<body background=\"" + FileUrl(style.BackgroundImage) + "\">",
      "<div align=\"center\">",
      "<center>",
      "<font color=\"#" + RgbHex(style.Text) + "\">",
  };
  // A single page gets no link line, so its text has one line fewer.
  if (pageCount >= 2) lines.push_back(PageLinks(style.BaseName, page, pageCount));
  lines.push_back("<h1>" + EscapeHtml(style.Header) + "</h1>");
  lines.push_back(std::string("<table border=\"") + (style.ShowFrames ? "3" : "0") +
                  "\" width=\"1\" height = \"1\" cellspacing=\"0\" cellpadding=\"12\">");
  // Every row is emitted even when the cells run out, so a short last page still has Rows table
  // rows, the later ones empty. Cells beyond Columns x Rows are never shown.
  const int columns = std::max(1, style.Columns), rows = std::max(1, style.Rows);
  size_t next = 0;
  for (int r = 0; r < rows; ++r) {
    lines.push_back("<tr>");
    // Cells fill the rows left to right: 4 cells at 3 x 2 give a row of 3 and a row of 1.
    for (int c = 0; c < columns && next < cells.size(); ++c) lines.push_back(CellLine(cells[next++]));
    lines.push_back("</tr>");
  }
  // The empty entry marks where the footer goes, between the closing table tag and the closing
  // font tag.
  for (const char* tail : {"</table>", "", "</font>", "</center>", "</div>", "</body>", "</html>"}) {
    lines.push_back(*tail ? std::string(tail) : "<I>" + EscapeHtml(style.Footer) + "</I>");
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace lumora::web
