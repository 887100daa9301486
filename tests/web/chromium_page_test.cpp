// Published pages opened in a real browser: headless Chromium, started by the test in a
// HOME of its own, loads each page in a frame of a small checker page that reports every
// picture (loaded and decoded or broken), every link (the file it leads to exists or not)
// and whether any script of the album ran. Skipped with a line saying why where Chromium
// is missing or cannot start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "tests/support/test_files.h"
#include "tests/support/test_support.h"
#include "web/web_publisher.h"

namespace lumora::web {
namespace {

namespace fs = std::filesystem;

// Loads the page named in its query into a frame, then lists what the browser made of it.
constexpr const char* kChecker = R"(<html><body><iframe id="f"></iframe>
<script>
const f = document.getElementById('f');
f.onload = async () => {
  const d = f.contentDocument;
  const out = [];
  if (!d) { out.push('no access'); } else {
    for (const img of d.images)
      out.push('img ' + decodeURIComponent(img.getAttribute('src')) + ' ' +
               (img.complete && img.naturalWidth > 0 ? 'ok' : 'broken'));
    for (const a of d.links) {
      let ok = false;
      try { const r = await fetch(a.href); ok = (await r.arrayBuffer()).byteLength > 0; } catch (e) { ok = false; }
      out.push('link ' + decodeURIComponent(a.getAttribute('href')) + ' ' + (ok ? 'ok' : 'broken'));
    }
    out.push('script ' + (f.contentWindow.pwned ? 'ran' : 'none'));
  }
  const pre = document.createElement('pre');
  pre.id = 'result';
  pre.textContent = out.join('\n');
  document.body.appendChild(pre);
};
f.src = location.search.substring(1);
</script></body></html>
)";

class THeadlessChromium {
 public:
  THeadlessChromium() {
    const char* chosen = std::getenv("LUMORA_CHROMIUM");
    for (const char* name : {chosen, "/usr/bin/chromium", "/usr/bin/chromium-browser"})
      if (name && *name && fs::exists(name)) {
        program_ = name;
        break;
      }
    fs::create_directories(home_.path() / "config");
    fs::create_directories(home_.path() / "cache");
  }
  const std::string& Program() const { return program_; }

  // Runs Chromium on `url` with `arguments`; its standard output, or nothing when it failed.
  std::optional<std::string> Run(const std::string& arguments, const std::string& url) const {
    const fs::path& home = home_.path();
    const std::string command =
        "HOME='" + home.string() + "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_CACHE_HOME='" +
        (home / "cache").string() + "' DBUS_SESSION_BUS_ADDRESS=disabled: timeout 120 '" + program_ +
        "' --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir='" + (home / "profile").string() +
        "' " + arguments + " '" + url + "' 2>'" + (home / "stderr.txt").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
  }

  // Why Chromium cannot be used here, or "" when it starts and shows a page.
  std::string Unusable() const {
    if (program_.empty()) return "Chromium is not installed (Debian package chromium)";
    const auto out = Run("--dump-dom", "about:blank");
    if (!out || out->find("<html") == std::string::npos) return program_ + " did not start headless";
    return {};
  }

  // What the checker reports for the page at `page`, one line per picture and link.
  std::vector<std::string> Check(const fs::path& page) const {
    const fs::path checker = home_.path() / "checker.html";
    std::ofstream(checker) << kChecker;
    const auto out = Run("--allow-file-access-from-files --virtual-time-budget=10000 --dump-dom",
                         "file://" + checker.string() + "?file://" + page.string());
    std::vector<std::string> lines;
    if (!out) return {"chromium failed"};
    const size_t start = out->find("<pre id=\"result\">");
    const size_t end = out->find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos) return {"no result"};
    std::istringstream text(out->substr(start + 17, end - start - 17));
    for (std::string line; std::getline(text, line);) lines.push_back(Unescaped(line));
    return lines;
  }

 private:
  static std::string Unescaped(std::string line) {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
      for (size_t at; (at = line.find(from)) != std::string::npos;) line.replace(at, from.size(), to);
    return line;
  }
  std::string program_;
  test::TTempDir home_;
};

// Why Chromium cannot be used here, asked once per run; "" when it can.
const std::string& ChromiumUnusable() {
  static const std::string why = THeadlessChromium().Unusable();
  return why;
}

void WritePicture(const std::string& path, int w, int h, std::uint32_t seed) {
  TPixelGraphic picture;
  test::RandomPicture(picture, w, h, seed);
  picture.SaveToFile(path);
}

// A hostile album: names and captions that run script wherever they are written raw.
struct THostileAlbum {
  test::TTempDir src, web;
  std::vector<TAlbumEntry> entries;
  THostileAlbum() {
    const std::pair<std::string, std::string> pictures[] = {
        {"\"><img src=x onerror=window.pwned=1>.png", "<script>window.pwned=1</script>"},
        {"a b#c?d%e&f.jpg", "<img src=x onerror=\"window.pwned=1\">"},
        {"'onmouseover='window.pwned=1.png", "\"><svg onload=window.pwned=1>"},
        {"été.jpg", "Time: 10:30"},
        {"plain.jpg", "it's & that"}};
    std::uint32_t seed = 1;
    for (const auto& [name, caption] : pictures) {
      WritePicture(src.file(name), 60, 40, seed++);
      entries.push_back({src.file(name), caption, 0});
    }
  }
};

class ChromiumPageTest : public ::testing::TestWithParam<TCaptionOption> {};

TEST_P(ChromiumPageTest, EveryPictureLoadsEveryLinkLeadsToAFileAndNoScriptRuns) {
  if (!ChromiumUnusable().empty()) GTEST_SKIP() << "headless Chromium: " << ChromiumUnusable();
  THeadlessChromium chromium;
  THostileAlbum album;
  TPublishSettings settings;
  settings.Folder = album.web.file("site");
  settings.ThumbnailSize = 32;
  settings.Captions = GetParam();
  settings.Style.Columns = 2;
  settings.Style.Rows = 2;  // two pages of four and one entries
  settings.Style.Title = "</title><script>window.pwned=1</script>";
  settings.Style.Header = "<img src=x onerror=window.pwned=1>";
  settings.Style.Footer = "</I><script>window.pwned=1</script>";
  const TPublishReport report = Publish(album.entries, settings);
  ASSERT_TRUE(report.Failures.empty()) << report.Failures.front();
  ASSERT_EQ(report.PagesWritten, 2);

  std::set<std::string> linked;
  for (const char* page : {"myphotos_1.html", "myphotos_2.html"}) {
    const std::vector<std::string> lines = chromium.Check(fs::path(settings.Folder) / page);
    ASSERT_FALSE(lines.empty()) << page;
    EXPECT_EQ(lines.back(), "script none") << page;
    int pictures = 0;
    for (const std::string& line : lines) {
      if (line == "script none") continue;
      EXPECT_TRUE(line.ends_with(" ok")) << page << ": " << line;
      const size_t space = line.find(' ');
      const std::string target = line.substr(space + 1, line.rfind(' ') - space - 1);
      if (line.starts_with("img ")) ++pictures;
      if (line.starts_with("link ")) linked.insert(target);
      EXPECT_TRUE(fs::exists(fs::path(settings.Folder) / target)) << page << ": " << target;
    }
    EXPECT_EQ(pictures, page == std::string("myphotos_1.html") ? 4 : 1);
  }
  // The pages lead to each other and every thumbnail to its display image.
  EXPECT_TRUE(linked.count("myphotos_1.html") && linked.count("myphotos_2.html"));
  for (const TAlbumEntry& entry : album.entries) {
    const std::string stem = fs::path(entry.FileName).filename().string();
    const std::string display = stem.substr(0, stem.find('.')) + ".jpg";
    EXPECT_TRUE(linked.count(display)) << display;
  }
}

INSTANTIATE_TEST_SUITE_P(Captions, ChromiumPageTest,
                         ::testing::Values(TCaptionOption::None, TCaptionOption::Filename, TCaptionOption::Caption));

// The checker itself sees a broken picture, a link to nothing and a script that ran, so
// its silence on published pages means something.
TEST(ChromiumPageChecker, SeesBrokenPicturesDeadLinksAndScript) {
  if (!ChromiumUnusable().empty()) GTEST_SKIP() << "headless Chromium: " << ChromiumUnusable();
  THeadlessChromium chromium;
  test::TTempDir site;
  WritePicture(site.file("good.jpg"), 8, 8, 1);
  test::WriteFileBytes(site.file("bad.jpg"), {0xFF, 0xD8, 0xFF, 0x00});
  std::ofstream(site.file("raw.html")) << "<html><body><img src=\"good.jpg\"><img src=\"bad.jpg\">"
                                          "<a href=\"gone.html\">x</a><img src=x onerror=window.pwned=1>"
                                          "</body></html>";
  const std::vector<std::string> lines = chromium.Check(site.file("raw.html"));
  EXPECT_EQ(lines, (std::vector<std::string>{"img good.jpg ok", "img bad.jpg broken", "img x broken",
                                             "link gone.html broken", "script ran"}));
}

// With LUMORA_SHOTS_DIR set, a published page as Chromium draws it is saved there.
TEST(ChromiumPageChecker, ScreenshotOfAPublishedPage) {
  const char* shots = std::getenv("LUMORA_SHOTS_DIR");
  if (!shots) GTEST_SKIP() << "LUMORA_SHOTS_DIR is not set";
  if (!ChromiumUnusable().empty()) GTEST_SKIP() << "headless Chromium: " << ChromiumUnusable();
  THeadlessChromium chromium;
  THostileAlbum album;
  TPublishSettings settings;
  settings.Folder = album.web.file("site");
  settings.Captions = TCaptionOption::Caption;
  settings.Style.Title = "Our <trip>";
  settings.Style.Header = "Holiday <b>2026</b> & friends";
  settings.Style.Footer = "Made with Lumora";
  settings.Style.ShowFrames = true;
  ASSERT_EQ(Publish(album.entries, settings).PagesWritten, 1);
  const std::string shot = std::string(shots) + "/web-published-page-hostile.png";
  EXPECT_TRUE(chromium.Run("--window-size=900,700 --screenshot='" + shot + "'",
                           "file://" + album.web.file("site") + "/myphotos.html"));
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
}  // namespace lumora::web
