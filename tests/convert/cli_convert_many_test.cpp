// lumora-cli convert IN... --out-dir DIR --format EXT: every input into the folder with the
// same options, one line per failure, never an existing file overwritten.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

using test::RunCli;
using test::TTempDir;

TEST(CliConvertMany, ConvertsEachInputWithTheSameStepsAndReportsFailures) {
  TTempDir dir;
  for (const auto& [name, width] : {std::pair{"a.bmp", 40}, std::pair{"b.tga.bmp", 20}}) {
    TPixelGraphic picture;
    test::RandomPicture(picture, width, 10, width);
    picture.SaveToFile(dir.file(name));
  }
  test::WriteFileBytes(dir.file("broken.bmp"), {'B', 'M'});
  std::filesystem::create_directory(dir.path() / "out");
  test::WriteFileBytes(dir.file("out/taken.png"), {'x'});
  test::WriteFileBytes(dir.file("taken.bmp"), {'y'});

  // "PNG" in capitals is accepted and the outputs take the lower-case extension; "b.tga.bmp" keeps
  // its inner dot and becomes "b.tga.png".
  const auto result =
      RunCli({"convert", dir.file("a.bmp"), dir.file("b.tga.bmp"), dir.file("broken.bmp"), dir.file("taken.bmp"),
              "--out-dir", dir.file("out"), "--format", "PNG", "--jobs", "2", "--size", "8x4"});
  // Status 1 means the command ran but at least one input failed.
  EXPECT_EQ(result.status, 1);
  for (const std::string name : {"a.png", "b.tga.png"}) {
    TPixelGraphic loaded;
    loaded.LoadFromFile(dir.file("out/" + name));
    // --size sets the exact size: the 40 x 10 input becomes 8 x 4 although its ratio is 4:1.
    EXPECT_EQ(loaded.Width(), 8) << name;
    EXPECT_EQ(loaded.Height(), 4) << name;
  }
  // Each failure is reported on standard error as the input path followed by ": ".
  EXPECT_NE(result.err.find(dir.file("broken.bmp") + ": "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(dir.file("taken.bmp") + ": "), std::string::npos) << result.err;
  // Inputs that converted are not mentioned.
  EXPECT_EQ(result.err.find(dir.file("a.bmp")), std::string::npos) << result.err;
  EXPECT_EQ(test::ReadFileBytes(dir.file("out/taken.png")), std::vector<std::uint8_t>{'x'});
}

TEST(CliConvertMany, ConvertingIntoTheInputsOwnFolderNeverOverwritesAnInput) {
  TTempDir dir;
  TPixelGraphic picture;
  test::RandomPicture(picture, 12, 12, 4);
  picture.SaveToFile(dir.file("same.bmp"));
  const auto before = test::ReadFileBytes(dir.file("same.bmp"));
  // The same folder and the same format make the target the input's own path, which is refused.
  const auto result =
      RunCli({"convert", dir.file("same.bmp"), "--out-dir", dir.path().string(), "--format", "bmp", "--size", "3x3"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(test::ReadFileBytes(dir.file("same.bmp")), before);
}

TEST(CliConvertMany, RefusesIncompleteCommands) {
  const std::vector<std::vector<std::string>> cases = {
      {"convert", "--out-dir", "/tmp", "--format", "png"},
      {"convert", "a.bmp", "--out-dir", "/tmp"},
      {"convert", "a.bmp", "--out-dir", "/tmp", "--format", "nope"},
      {"convert", "a.bmp", "--out-dir", "/tmp", "--format", "png", "--jobs", "0"},
      {"convert", "a.bmp", "--out-dir", "/tmp", "--format", "png", "--bogus"},
  };
  // Status 2 marks refused commands: no input, no format, an unknown format, zero jobs or an
  // unknown option.
  for (const auto& args : cases) EXPECT_EQ(RunCli(args).status, 2) << args.back();
}

}  // namespace
}  // namespace lumora
