// The cache's names: MD5 against RFC 1321's examples and md5sum around the block edges,
// file URIs escaped as the desktop's file managers escape them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "thumbnails/engine/md5.h"
#include "thumbnails/engine/thumbnail_cache.h"

namespace lumora::thumbs {
namespace {

TEST(Md5, Rfc1321Examples) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(Md5Hex(text), digest) << text;
}

TEST(Md5, AgreesWithMd5sumAroundTheBlockEdges) {
  if (!test::HaveProgram("md5sum")) GTEST_SKIP() << "md5sum is not installed";
  test::TTempDir dir;
  // MD5 pads a message with at least 9 bytes into 64-byte blocks, so 55 is the longest input of
  // one block and 56 the shortest of two; the lengths probe the edges of one and two blocks, plus
  // a longer input of many blocks.
  for (size_t length : {55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
    std::string text;
    // i * 7 + 3 wraps around in a char, so the longer inputs include control bytes and bytes above
    // 127.
    for (size_t i = 0; i < length; ++i) text += char(i * 7 + 3);
    const std::string file = dir.file("data");
    test::WriteFileBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
    const auto out = test::RunProgram({"md5sum", file});
    ASSERT_TRUE(out.has_value());
    // md5sum prints the 32 hex digits first, then the file name.
    EXPECT_EQ(Md5Hex(text), out->substr(0, 32)) << length;
  }
}

TEST(FileUri, EscapesWhatFileManagersEscape) {
  // Characters such as ~ ! $ & ' ( ) * + , = : @ stay as they are, while space, ; # ? brackets,
  // braces, ^ ` | < > " % and every byte outside printable ASCII become %XX with upper-case hex
  // digits.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/photo.jpg", "file:///home/u/photo.jpg"},
      {"/tmp/a b;c#?[]{}^`|<>\"%~!$&'()*+,=:@\xC3\xA9.jpg",
       "file:///tmp/a%20b%3Bc%23%3F%5B%5D%7B%7D%5E%60%7C%3C%3E%22%25~!$&'()*+,=:@%C3%A9.jpg"},
      {"/x/\x01\x7F\xFF", "file:///x/%01%7F%FF"},
  };
  for (const auto& [path, uri] : cases) EXPECT_EQ(FileUri(path), uri) << path;
}

TEST(FileUri, AgreesWithGio) {
  if (!test::HaveProgram("gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  test::TTempDir dir;
  // Each name gets a real one-byte file, because gio reports only on files that exist.
  for (const std::string name : {"plain.jpg", "space and;semicolon#.png", "caf\xC3\xA9 [1] {x} 100%.jpg"}) {
    const std::string path = dir.file(name);
    test::WriteFileBytes(path, {1});
    const auto out = test::RunProgram({"gio", "info", "-a", "standard::size", path});
    ASSERT_TRUE(out.has_value()) << name;
    // gio info prints a line starting "uri: "; the text after those five characters up to the
    // newline is compared.
    const size_t at = out->find("uri: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(FileUri(path), out->substr(at + 5, out->find('\n', at) - at - 5)) << name;
  }
}

}  // namespace
}  // namespace lumora::thumbs
