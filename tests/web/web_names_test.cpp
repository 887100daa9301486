// The names of a web album's files: pages, display images, thumbnails, and that names
// never collide within one publication nor take a name the caller reports as taken.
#include "web/web_names.h"

#include <gtest/gtest.h>

namespace lumora::web {
namespace {

TEST(WebNames, PageCountAndPageFiles) {
  struct Case {
    int entries, columns, rows, pages;
  };
  const Case cases[] = {{7, 3, 2, 2},  {6, 3, 2, 1}, {13, 3, 2, 3},
                        {0, 3, 2, 0},  {1, 1, 1, 1}, {5, 0, 0, 5},  // controls at 0 count as 1
                        {100, 6, 6, 3}};
  for (const Case& c : cases) EXPECT_EQ(PageCount(c.entries, c.columns, c.rows), c.pages) << c.entries;
  EXPECT_EQ(PageFileName("myphotos", 1, 1), "myphotos.html");
  EXPECT_EQ(PageFileName("myphotos", 2, 2), "myphotos_2.html");
  EXPECT_EQ(PageFileName("album", 1, 3), "album_1.html");
}

TEST(WebNames, PageBaseNameAndValidity) {
  struct Case {
    const char* pageName;
    const char* base;
    bool valid;
  };
  const Case cases[] = {
      {"myphotos.html", "myphotos", true},  {"album", "album", true}, {"a.b.html", "a", true}, {".html", "", false},
      {"sub/page.html", "sub/page", false}, {"", "", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(PageBaseName(c.pageName), c.base) << c.pageName;
    EXPECT_EQ(IsValidPageName(c.pageName), c.valid) << c.pageName;
  }
}

TEST(WebNames, DisplayNameCutsBeforeTheFirstFullStopOfTheFileName) {
  struct Case {
    const char* file;
    const char* display;
  };
  const Case cases[] = {{"/p/holiday.photo.png", "holiday.jpg"},
                        {"/my.pics/noext", "noext.jpg"},
                        {"/p/a.JPG", "a.jpg"},
                        {"/p/.png", "picture.jpg"},
                        {"/p/2001.05.12 party.jpg", "2001.jpg"},
                        {"x <b>.gif", "x <b>.jpg"}};
  for (const Case& c : cases) EXPECT_EQ(DisplayName(c.file), c.display) << c.file;
  EXPECT_EQ(ThumbnailName("holiday.jpg"), "tm_holiday.jpg");
}

TEST(WebNames, CollidingNamesBecomeUnique) {
  const auto names = AssignNames({"/p/2001.05.12 party.jpg", "/p/2001.05.13 beach.jpg", "/q/a.jpg", "/q/A.png",
                                  "/q/a_2.gif", "/q/tm_a.png", "/r/holiday.photo.png"});
  const std::vector<TPublishedNames> expected = {
      {"2001.jpg", "tm_2001.jpg"},
      {"2001_2.jpg", "tm_2001_2.jpg"},
      {"a.jpg", "tm_a.jpg"},
      {"A_2.jpg", "tm_A_2.jpg"},  // "A.jpg" is "a.jpg" on a server that ignores case
      {"a_2_2.jpg", "tm_a_2_2.jpg"},
      {"tm_a_3.jpg", "tm_tm_a_3.jpg"},  // "tm_a.jpg" and "tm_A_2.jpg" are thumbnails
                                        // already
      {"holiday.jpg", "tm_holiday.jpg"}};
  EXPECT_EQ(names, expected);
}

TEST(WebNames, TakenNamesAreSkipped) {
  const auto names = AssignNames({"/p/a.jpg", "/p/b.png"}, [](const std::string& n) {
    return n == "a.jpg" || n == "tm_b.jpg";  // the source itself; a file that must stay
  });
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].Display, "a_2.jpg");
  EXPECT_EQ(names[1].Display, "b_2.jpg");
}

}  // namespace
}  // namespace lumora::web
