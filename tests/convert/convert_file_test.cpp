// Converting a picture file into another format beside it: the target's name, the "!"
// names, safe writing (a failure leaves every file as it was), the formats written, the
// GIF transparency, the JPEG quality of one conversion, and deleting a converted file.
#include "convert/convert_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/stream.h"
#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace lumora::convert {
namespace {

using test::ReadFileBytes;
using test::TTempDir;

TEST(ConvertedPath, ReplacesTheExtensionOfTheFileNameOnly) {
  struct Case {
    const char* source;
    const char* extension;
    const char* target;
  };
  // The cut is at the last full stop of the file name, never of a folder, so "/my.pics/noext" gets
  // ".png" appended. A leading full stop, as in ".profile", counts as no extension. A trailing
  // one, as in "end.", is replaced. The new extension is written as given while the base name
  // keeps its case, so "A.JPG" to "jpg" gives "A.jpg".
  const Case cases[] = {
      {"/pics/a.jpg", "bmp", "/pics/a.bmp"},
      {"/my.pics/a.jpg", "bmp", "/my.pics/a.bmp"},      // a folder's full stop is not the cut
      {"/my.pics/noext", "png", "/my.pics/noext.png"},  // no extension: appended
      {"/pics/a.b.jpg", "tga", "/pics/a.b.tga"},        // the last full stop of the name
      {"/pics/photo.jpeg", "png", "/pics/photo.png"},
      {"/pics/A.JPG", "jpg", "/pics/A.jpg"},
      {"/pics/a.jpg", "jpg", "/pics/a.jpg"},  // over itself
      {"/pics/.profile", "bmp", "/pics/.profile.bmp"},
      {"a.gif", "tif", "a.tif"},
      {"/pics/end.", "gif", "/pics/end.gif"},
  };
  // The source path is streamed with each failure so the failing row can be told apart.
  for (const Case& c : cases) EXPECT_EQ(ConvertedPath(c.source, c.extension), c.target) << c.source;
}

TEST(ChooseTarget, PutsExclamationMarksBeforeTheNameUntilOneIsFreeOrMayBeReplaced) {
  struct Case {
    std::set<std::string> taken;
    std::set<std::string> agreed;  // names the user agrees to overwrite
    TTargetChoice choice;
    std::vector<std::string> asked;
  };
  // Each row lists the taken names, the names the user agrees to replace, the expected choice and
  // the names the user must be asked about, in order. For example, with "a.bmp" and "!a.bmp" taken
  // and none agreed, both are asked and "!!a.bmp" is chosen with replace false. A free name is
  // chosen without asking, so the first row expects no question. An agreed name stops the search
  // with replace true.
  const Case cases[] = {
      {{}, {}, {"/p.x/a.bmp", false}, {}},
      {{"/p.x/a.bmp"}, {}, {"/p.x/!a.bmp", false}, {"/p.x/a.bmp"}},
      {{"/p.x/a.bmp", "/p.x/!a.bmp"}, {}, {"/p.x/!!a.bmp", false}, {"/p.x/a.bmp", "/p.x/!a.bmp"}},
      {{"/p.x/a.bmp"}, {"/p.x/a.bmp"}, {"/p.x/a.bmp", true}, {"/p.x/a.bmp"}},
      {{"/p.x/a.bmp", "/p.x/!a.bmp"}, {"/p.x/!a.bmp"}, {"/p.x/!a.bmp", true}, {"/p.x/a.bmp", "/p.x/!a.bmp"}},
  };
  for (const Case& c : cases) {
    // Records every name the overwrite question was put for, in call order, so both the questions
    // and their order are checked.
    std::vector<std::string> asked;
    const TTargetChoice choice = ChooseTarget(
        "/p.x/a.bmp", [&](const std::string& path) { return c.taken.count(path) > 0; },
        [&](const std::string& path) {
          asked.push_back(path);
          return c.agreed.count(path) > 0;
        });
    EXPECT_EQ(choice.path, c.choice.path);
    EXPECT_EQ(choice.replace, c.choice.replace) << choice.path;
    EXPECT_EQ(asked, c.asked);
  }
}

// Sets only the extension; every other field of the conversion is left as default construction
// gives it.
TFormatConversion To(const std::string& extension) {
  TFormatConversion conversion;
  conversion.Extension = extension;
  return conversion;
}

// By default replaceTarget is false, so a conversion onto a taken name must be refused, as
// NeverReplacesATakenNameUnlessAgreed shows.
TConvertRequest Request(const std::string& target, const std::string& extension, bool replace = false) {
  TConvertRequest request;
  request.target = target;
  request.replaceTarget = replace;
  request.conversion = To(extension);
  return request;
}

// A random picture of w x h saved in `dir` under `name` (its pixels also in `picture`).
std::string SavedPicture(const TTempDir& dir, const std::string& name, int w, int h, std::uint32_t seed,
                         TPixelGraphic& picture) {
  test::RandomPicture(picture, w, h, seed);
  const std::string path = dir.file(name);
  picture.SaveToFile(path);
  return path;
}

// Sorted so the comparison does not depend on directory iteration order. Comparing the whole
// listing shows that no temporary file was left beside the target.
std::vector<std::string> FolderNames(const TTempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ConvertFile, LosslessFormatsGiveBackTheSamePixels) {
  TTempDir dir;
  TPixelGraphic original;
  const std::string source = SavedPicture(dir, "source.bmp", 37, 23, 7, original);
  // Each format is a round trip: BMP into the format, then back into a fresh BMP. The result is
  // compared with the in-memory pixels of the original, so any loss in either step fails.
  for (const std::string extension : {"png", "tif", "tga", "bmp"}) {
    // Through the format and back to BMP again.
    const std::string middle = dir.file("middle." + extension);
    ConvertFile(source, false, Request(middle, extension));
    const std::string back = dir.file("back-" + extension + ".bmp");
    ConvertFile(middle, false, Request(back, "bmp"));
    TPixelGraphic loaded;
    loaded.LoadFromFile(back);
    EXPECT_TRUE(test::SamePixels(original, loaded)) << extension;
  }
}

TEST(ConvertFile, ResizeModeWritesTheSizeAskedFor) {
  TTempDir dir;
  TPixelGraphic original;
  const std::string source = SavedPicture(dir, "big.bmp", 160, 120, 3, original);
  // Every pairing of sharpening and format must come out exactly 20 x 15 from the 160 x 120
  // source. The "s" or "n" prefix keeps the two passes from writing to the same name.
  for (const bool sharpen : {false, true}) {
    for (const std::string extension : {"jpg", "png", "gif"}) {
      TConvertRequest request = Request(dir.file(std::string(sharpen ? "s" : "n") + "." + extension), extension);
      request.conversion.MaintainOriginalSize = false;
      request.conversion.AutoSharpen = sharpen;
      request.conversion.Width = 20;
      request.conversion.Height = 15;
      ConvertFile(source, false, request);
      TPixelGraphic loaded;
      loaded.LoadFromFile(request.target);
      EXPECT_EQ(loaded.Width(), 20) << extension;
      EXPECT_EQ(loaded.Height(), 15) << extension;
    }
  }
}

TEST(ConvertFile, NeverReplacesATakenNameUnlessAgreed) {
  TTempDir dir;
  TPixelGraphic original;
  const std::string source = SavedPicture(dir, "a.bmp", 8, 8, 1, original);
  const std::string target = dir.file("a.png");
  test::WriteFileBytes(target, {'k', 'e', 'e', 'p'});
  // Without replaceTarget the taken name makes the call throw. The bytes of the target and the
  // folder listing are then checked to be untouched.
  EXPECT_THROW(ConvertFile(source, false, Request(target, "png")), EStreamError);
  EXPECT_EQ(ReadFileBytes(target), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"a.bmp", "a.png"}));  // no temporary file left
  // The same request with replace agreed does overwrite, and the new file holds the source's
  // pixels.
  ConvertFile(source, false, Request(target, "png", true));
  TPixelGraphic loaded;
  loaded.LoadFromFile(target);
  EXPECT_TRUE(test::SamePixels(original, loaded));
}

// A JPEG into a binary PPM at its own size goes file to file without the whole picture:
// the bytes of a load and a save all the same, upright, and a taken name kept.
TEST(ConvertFile, JpegToPpmGivesTheBytesOfALoadAndASave) {
  // Binary PPM is set for the reference save and for the conversion alike, so both write the same
  // form.
  TCodecSettings binary = CodecSettings();
  binary.PXMWriteBinary = true;
  TScopedCodecSettings scoped(binary);
  TTempDir dir;
  TPixelGraphic original;
  const std::string source = SavedPicture(dir, "photo.jpg", 300, 200, 5, original);
  TPixelGraphic loaded;
  loaded.LoadFromFile(source);
  TMemoryStream expected;
  // The expected bytes are those of a full load of the JPEG followed by a save to PPM. The
  // converted file must match them byte for byte.
  loaded.SaveToStreamEx(expected, "ppm");
  const std::string target = dir.file("photo.ppm");
  ConvertFile(source, true, Request(target, "ppm"));
  EXPECT_EQ(ReadFileBytes(target), expected.bytes());
  test::WriteFileBytes(target, {'k', 'e', 'e', 'p'});
  // The path with a true second argument must keep the same no-replace rule: a throw, the bytes
  // kept, and no extra file.
  EXPECT_THROW(ConvertFile(source, true, Request(target, "ppm")), EStreamError);
  EXPECT_EQ(ReadFileBytes(target), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"photo.jpg", "photo.ppm"}));
  ConvertFile(source, true, Request(target, "ppm", true));
  EXPECT_EQ(ReadFileBytes(target), expected.bytes());
}

TEST(ConvertFile, AFailingWriterLeavesTheSourceAndTheTargetAsTheyWere) {
  TTempDir dir;
  TPixelGraphic original;
  const std::string jpeg = SavedPicture(dir, "photo.jpg", 16, 9, 5, original);
  const std::string other = dir.file("photo.png");
  original.SaveToFile(other);
  const std::vector<std::uint8_t> jpegBytes = ReadFileBytes(jpeg), otherBytes = ReadFileBytes(other);
  // The writer puts some bytes into the stream before throwing, so output has been partly written
  // when the conversion fails.
  const TPictureWriter failing = [](TPixelGraphic&, TStream& stream, const TFormatConversion&) {
    const char half[] = "partial";
    stream.Write(half, sizeof half);
    throw EStreamError("Stream write error");
  };
  // A JPEG converted to JPG over itself, and a PNG that exists, both agreed to be replaced.
  for (const auto& [target, extension] : {std::pair{jpeg, "jpg"}, std::pair{other, "png"}}) {
    TConvertRequest request = Request(target, extension, true);
    request.writer = failing;
    // The source is always the JPEG. In the first pass the target is the source itself, so a
    // failed conversion over itself must not touch it.
    EXPECT_THROW(ConvertFile(jpeg, false, request), EStreamError) << target;
  }
  EXPECT_EQ(ReadFileBytes(jpeg), jpegBytes);
  EXPECT_EQ(ReadFileBytes(other), otherBytes);
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"photo.jpg", "photo.png"}));
}

TEST(ConvertFile, AJpegConvertedOverItselfIsReplacedWhenComplete) {
  TTempDir dir;
  TPixelGraphic original;
  const std::string jpeg = SavedPicture(dir, "photo.jpg", 64, 48, 9, original);
  const auto before = ReadFileBytes(jpeg).size();
  // ConvertedPath gives the JPEG's own path back here, so the conversion replaces its own source.
  TConvertRequest request = Request(ConvertedPath(jpeg, "jpg"), "jpg", true);
  request.conversion.JPEGQuality = 10;
  ConvertFile(jpeg, false, request);
  // A file smaller than before shows that the quality-10 output did replace the source. The
  // one-name listing shows that no temporary name is left.
  EXPECT_LT(ReadFileBytes(jpeg).size(), before);
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"photo.jpg"}));
}

TEST(ConvertFile, TheJpegQualityIsThisConversionsOnly) {
  TTempDir dir;
  TPixelGraphic original;
  const std::string source = SavedPicture(dir, "s.bmp", 64, 64, 2, original);
  TCodecSettings library = CodecSettings();
  library.JPEGQuality = 75;
  // The library-wide quality is 75 while each request asks for its own.
  TScopedCodecSettings scoped(library);
  std::map<int, size_t> sizes;
  for (const int quality : {10, 100}) {
    TConvertRequest request = Request(dir.file("q" + std::to_string(quality) + ".jpg"), "jpg");
    request.conversion.JPEGQuality = quality;
    ConvertFile(source, false, request);
    sizes[quality] = ReadFileBytes(request.target).size();
    // After each conversion the library-wide value must still be 75, so the request's quality
    // never leaks out of the conversion.
    EXPECT_EQ(CodecSettings().JPEGQuality, 75);
  }
  EXPECT_LT(sizes[10], sizes[100]);
}

TEST(ThreadCodecSettings, AreSeenByTheirOwnThreadOnlyAndNest) {
  const int library = CodecSettings().JPEGQuality;
  TCodecSettings outer = CodecSettings(), inner = CodecSettings();
  outer.JPEGQuality = 31;
  inner.JPEGQuality = 62;
  {
    TThreadCodecSettings first(outer);
    {
      TThreadCodecSettings second(inner);
      EXPECT_EQ(CodecSettings().JPEGQuality, 62);
      int seenElsewhere = 0;
      // A new thread reads the library value, not the settings active on this thread.
      std::thread([&] { seenElsewhere = CodecSettings().JPEGQuality; }).join();
      EXPECT_EQ(seenElsewhere, library);
    }
    EXPECT_EQ(CodecSettings().JPEGQuality, 31);
  }
  EXPECT_EQ(CodecSettings().JPEGQuality, library);
}

// giftext's "Transparent Index" and the colour map entry it names.
struct TGifTransparency {
  int index = -1;
  TColor color = 0;
};
// Runs giftext with -c and returns nullopt only when the program gives no output text. It then
// finds the colour map entry whose number equals the transparent index. If several entries carry
// that number the last one wins. With no index, no entry can match, because entry numbers are
// never negative, so the colour stays 0.
std::optional<TGifTransparency> ReadTransparency(const std::string& gif) {
  const auto text = test::RunProgram({"giftext", "-c", gif});
  if (!text) return std::nullopt;
  TGifTransparency result;
  std::smatch match;
  if (std::regex_search(*text, match, std::regex("Transparent Index: (\\d+)"))) result.index = std::stoi(match[1]);
  const std::regex entry("(\\d+): ([0-9a-fA-F]{2})h ([0-9a-fA-F]{2})h ([0-9a-fA-F]{2})h");
  for (auto it = std::sregex_iterator(text->begin(), text->end(), entry); it != std::sregex_iterator(); ++it) {
    if (std::stoi((*it)[1]) != result.index) continue;
    const auto channel = [&](int n) { return TColor(std::stoul((*it)[n], nullptr, 16)); };
    // Since << binds tighter than |, the first hex channel lands in the low byte. For example "5:
    // 12h 34h 56h" gives 0x563412.
    result.color = channel(2) | channel(3) << 8 | channel(4) << 16;
  }
  return result;
}

TEST(ConvertFile, GifTransparencyIsTheColourChosenFromTheReducedPicture) {
  if (!test::HaveProgram("giftext")) GTEST_SKIP() << "giftext (giflib-tools) not installed";
  TTempDir dir;
  TPixelGraphic original;
  const std::string source = SavedPicture(dir, "s.bmp", 30, 20, 11, original);
  for (const auto& point : {std::pair{0, 0}, std::pair{17, 13}}) {
    TConvertRequest request = Request(dir.file("t" + std::to_string(point.first) + ".gif"), "gif");
    std::optional<TColor> chosen;
    // The chooser sees the picture already reduced to 8 bits per pixel and picks the colour of the
    // pixel at the given point. That colour is what the GIF's transparent entry must hold.
    request.chooseTransparent = [&](const TPixelGraphic& reduced) {
      EXPECT_EQ(reduced.BitCount(), 8);
      chosen = reduced.GetRGBPixel(point.first, point.second);
      return chosen;
    };
    ConvertFile(source, false, request);
    ASSERT_TRUE(chosen);
    const auto transparency = ReadTransparency(request.target);
    ASSERT_TRUE(transparency);
    ASSERT_GE(transparency->index, 0) << "no transparent index written";
    EXPECT_EQ(transparency->color, *chosen);
    TPixelGraphic loaded;
    loaded.LoadFromFile(request.target);
    // The palette index read at the same point must be the transparent index, so that exact pixel
    // becomes transparent.
    EXPECT_EQ(int(loaded.GetPixel(point.first, point.second)), transparency->index);
  }
  // Chosen nothing: no transparency.
  TConvertRequest request = Request(dir.file("none.gif"), "gif");
  // An empty optional from the chooser must give a GIF with no "Transparent Index" line, read back
  // as -1.
  request.chooseTransparent = [](const TPixelGraphic&) { return std::optional<TColor>(); };
  ConvertFile(source, false, request);
  EXPECT_EQ(ReadTransparency(request.target)->index, -1);
}

// XDG_DATA_HOME pointed at a folder of the test while it runs.
class TScopedDataHome {
 public:
  // The old value is kept, or its absence is noted, so that the destructor can restore it or unset
  // the variable.
  explicit TScopedDataHome(const std::string& folder) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~TScopedDataHome() {
    if (old_) ::setenv("XDG_DATA_HOME", old_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
  }

 private:
  std::optional<std::string> old_;
};

TEST(DeleteConvertedFile, GoesToTheTrashOrForGood) {
  TTempDir dir;
  // With XDG_DATA_HOME at "data", trashed files must land under data/Trash/files, with a
  // .trashinfo entry under data/Trash/info.
  std::filesystem::create_directory(dir.path() / "data");
  TScopedDataHome home(dir.file("data"));
  test::WriteFileBytes(dir.file("a.bmp"), {1, 2, 3});
  // An empty string means success. A second argument of false sends the file to the trash.
  EXPECT_EQ(DeleteConvertedFile(dir.file("a.bmp"), false), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.bmp")));
  EXPECT_EQ(ReadFileBytes(dir.file("data/Trash/files/a.bmp")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(dir.file("data/Trash/info/a.bmp.trashinfo")));

  test::WriteFileBytes(dir.file("b.bmp"), {4});
  // A second argument of true deletes the file for good, so nothing of it appears in the trash.
  EXPECT_EQ(DeleteConvertedFile(dir.file("b.bmp"), true), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.bmp")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/Trash/files/b.bmp")));

  // A missing file must give a non-empty message in both modes.
  EXPECT_NE(DeleteConvertedFile(dir.file("gone.bmp"), false), "");
  EXPECT_NE(DeleteConvertedFile(dir.file("gone.bmp"), true), "");
}

}  // namespace
}  // namespace lumora::convert
