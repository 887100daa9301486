/*
 * Exercises the album reader and writer on a fixed layout: a fixed-width text header, a
 * space-padded version block, then one line per picture. Each line holds a rotation byte, file
 * name, TAB, caption and CRLF. BeachAlbum and BeachBytes give the same one-entry album as a
 * document and as bytes, and HeaderBytes cuts hand-made files from those bytes, so the offsets in
 * the hostile-header table follow BeachBytes' layout. Tests cover byte-exact writing, every
 * truncation, bad header fields, legacy Windows-1252 text versus the UTF-8 marker, older versions
 * without rotation bytes, and what the writer refuses.
 */
#include "formats/album_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace lumora::album {
namespace {

// Views the string's bytes without copying, so the string must outlive the span. Each caller here
// uses it within one full expression or while the string is alive.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The album of one picture that every older program writes the same way: rows 3,
// columns 2, border 100, no frames, no caption, Arial 8 black regular, one entry turned a
// quarter turn, captioned "Beach".
TAlbumDocument BeachAlbum() {
  // The header keeps its default values, which BeachBytes has to spell out exactly.
  TAlbumDocument album;
  album.Entries.push_back({"C:\\Pics\\a.jpg", "Beach", 1});
  return album;
}

// Its bytes, spelled out field by field.
std::string BeachBytes() {
  // Rows, columns and border take three right-aligned characters each, followed by two
  // one-character fields; together these are the first 11 bytes.
  std::string bytes =
      "  3"
      "  2"
      "100"
      "0"
      "0";
  // The font name is right-aligned in 40 bytes, filling offsets 11 to 50; the size takes the 2
  // bytes at 51.
  bytes += std::string(35, ' ') + "Arial";
  bytes += " 8";
  // The colour is right-aligned in 12 bytes at offsets 53 to 64. The two one-character flags that
  // follow end the 67-byte header.
  bytes += std::string(11, ' ') + "0";
  bytes +=
      "0"
      "0";
  // The version block is 1000 bytes of version text padded with spaces, so the first entry starts
  // at offset 1067.
  bytes += "7.80" + std::string(996, ' ');
  // Rotation byte 1 stands for one quarter turn. The file name runs from 1068 to 1080, the TAB is
  // at 1081 and the caption starts at 1082.
  bytes += std::string("\x01") + "C:\\Pics\\a.jpg" + "\t" + "Beach" + "\r\n";
  return bytes;
}

// A header and version block with the given version text, for hand-made files.
std::string HeaderBytes(const std::string& version = "7.80") {
  // The header is taken from the Beach bytes. resize both pads a short version and cuts a long one
  // to the block size.
  std::string bytes = BeachBytes().substr(0, kHeaderBytes);
  std::string block = version;
  block.resize(kVersionBlockBytes, ' ');
  return bytes + block;
}

TEST(AlbumFile, WritesTheOneEntryAlbumByteForByte) {
  const std::string expected = BeachBytes();
  // 67 header bytes, 1000 version bytes, 1 rotation byte, 13 name bytes, a TAB, 5 caption bytes
  // and CRLF make 1089.
  ASSERT_EQ(expected.size(), 1089u);
  const TAlbumWriteResult written = WriteAlbum(BeachAlbum());
  ASSERT_EQ(written.Fault, TAlbumFault::None) << written.Detail;
  EXPECT_EQ(written.Bytes, expected);

  const TAlbumReadResult read = ReadAlbum(Bytes(expected));
  ASSERT_TRUE(read.Album) << AlbumFaultText(read.Fault, read.Detail);
  EXPECT_EQ(*read.Album, BeachAlbum());
  // The file ends right after a CRLF, so reading did not stop in the middle of a line.
  EXPECT_FALSE(read.EndedInsideEntry);
}

// The fuzz seed on disk must stay identical to BeachBytes.
TEST(AlbumFile, GoldenSeedIsTheOneEntryAlbum) {
  const auto seed =
      test::ReadFileBytes((test::SourceDir() / "fuzz/corpus/album/beach_one_entry_quarter_turn.alb").string());
  EXPECT_EQ(std::string(seed.begin(), seed.end()), BeachBytes());
}

TEST(AlbumFile, EveryPrefixReadsWithoutHarmKeepingCompleteEntries) {
  TAlbumDocument album = BeachAlbum();
  album.Entries.push_back({"/p/b.png", "", 0});
  album.Entries.push_back({"/p/c.tif", "Dunes at dusk", 3});
  const std::string bytes = WriteAlbum(album).Bytes;
  // Where each entry's CR lies: the entry is complete once its CR was read.
  std::vector<std::size_t> crAt;
  // The search starts after the version block so that only entry lines are counted.
  for (std::size_t i = kHeaderBytes + kVersionBlockBytes; i < bytes.size(); ++i)
    if (bytes[i] == '\r') crAt.push_back(i);
  ASSERT_EQ(crAt.size(), 3u);

  // Every length from empty to whole is read, and each must either be refused as too short or give
  // the entries whose CR it contains.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const TAlbumReadResult read = ReadAlbum(Bytes(bytes.substr(0, n)));
    if (n < kHeaderBytes + kVersionBlockBytes) {
      EXPECT_EQ(read.Fault, TAlbumFault::TooShort) << n;
      EXPECT_FALSE(read.Album) << n;
      continue;
    }
    ASSERT_TRUE(read.Album) << n;
    // An entry counts once its CR index lies below n, i.e. once the CR itself is inside the
    // prefix.
    std::size_t complete = 0;
    while (complete < crAt.size() && crAt[complete] < n) ++complete;
    ASSERT_EQ(read.Album->Entries.size(), complete) << n;
    for (std::size_t i = 0; i < complete; ++i) EXPECT_EQ(read.Album->Entries[i], album.Entries[i]) << n;
    // Between lines: after the version block, after a CR, after its LF.
    const bool betweenLines = n == kHeaderBytes + kVersionBlockBytes || (complete > 0 && n - crAt[complete - 1] <= 2);
    // A prefix is between lines at the end of the version block or one or two bytes past a CR.
    // With Beach's CR at 1087, n of 1088 or 1089 is between lines, while n of 1087 lacks the CR
    // and ends inside the entry.
    EXPECT_EQ(read.EndedInsideEntry, !betweenLines) << n;
  }
}

// One byte range of the Beach file replaced, and what reading then gives.
struct HostileCase {
  const char* label;
  std::size_t offset;
  std::string replacement;
  TAlbumFault fault;
  int rows = 3, border = 100;  // the values read, when the file is accepted
};

class AlbumHostileHeader : public testing::TestWithParam<HostileCase> {};

TEST_P(AlbumHostileHeader, RefusesOrBoundsTheField) {
  const HostileCase& c = GetParam();
  std::string bytes = BeachBytes();
  // Each replacement overwrites bytes of its own length, so the file size and all later offsets
  // stay as in BeachBytes.
  bytes.replace(c.offset, c.replacement.size(), c.replacement);
  const TAlbumReadResult read = ReadAlbum(Bytes(bytes));
  EXPECT_EQ(read.Fault, c.fault) << read.Detail;
  // Accepted files show clamping: rows are held to 1..6 and border to 10..500, with a negative
  // border read as 10.
  if (c.fault == TAlbumFault::None) {
    ASSERT_TRUE(read.Album);
    EXPECT_EQ(read.Album->Header.Rows, c.rows);
    EXPECT_EQ(read.Album->Header.Border, c.border);
    EXPECT_EQ(read.Album->Entries.size(), 1u);
  } else {
    EXPECT_FALSE(read.Album);
    EXPECT_FALSE(AlbumFaultText(read.Fault, read.Detail).empty());
  }
}

// Rejected values include caption option 6, font size 0, a colour beyond 32 bits and rotation
// bytes 4 and 0xFF. In empty_file_name the TAB lands at 1068, so nothing precedes it on the line.
INSTANTIATE_TEST_SUITE_P(
    Table, AlbumHostileHeader,
    testing::Values(HostileCase{"rows_0_becomes_1", 0, "  0", TAlbumFault::None, 1, 100},
                    HostileCase{"rows_7_becomes_6", 0, "  7", TAlbumFault::None, 6, 100},
                    HostileCase{"rows_not_a_number", 0, "abc", TAlbumFault::BadHeaderField},
                    HostileCase{"rows_blank", 0, "   ", TAlbumFault::BadHeaderField},
                    HostileCase{"border_9_becomes_10", 6, "  9", TAlbumFault::None, 3, 10},
                    HostileCase{"border_501_becomes_500", 6, "501", TAlbumFault::None, 3, 500},
                    HostileCase{"border_negative", 6, " -5", TAlbumFault::None, 3, 10},
                    HostileCase{"caption_option_6", 10, "6", TAlbumFault::BadHeaderField},
                    HostileCase{"caption_option_letter", 10, "x", TAlbumFault::BadHeaderField},
                    HostileCase{"font_size_0", 51, " 0", TAlbumFault::BadHeaderField},
                    HostileCase{"font_size_blank", 51, "  ", TAlbumFault::BadHeaderField},
                    HostileCase{"font_colour_beyond_32_bits", 53, "999999999999", TAlbumFault::BadHeaderField},
                    HostileCase{"font_name_with_control_byte", 40, std::string("Ar\x01") + "l",
                                TAlbumFault::BadHeaderField},
                    HostileCase{"rotation_byte_4", 1067, "\x04", TAlbumFault::BadRotation},
                    HostileCase{"rotation_byte_ff", 1067, "\xFF", TAlbumFault::BadRotation},
                    HostileCase{"nul_in_file_name", 1070, std::string("\0", 1), TAlbumFault::BadEntry},
                    HostileCase{"empty_file_name", 1068, "\tC:\\Pics\\a.jpg", TAlbumFault::BadEntry}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

TEST(AlbumFile, LongLineWithoutTabIsRefusedNotSwallowed) {
  // The TAB lies after a 102400-byte name, and the line is refused as BadEntry rather than
  // accepted.
  const std::string bytes = HeaderBytes() + "\x01" + std::string(100 * 1024, 'x') + "\tcaption\r\n";
  const TAlbumReadResult read = ReadAlbum(Bytes(bytes));
  EXPECT_EQ(read.Fault, TAlbumFault::BadEntry);
  EXPECT_FALSE(read.Album);
}

TEST(AlbumFile, LegacyTextIsWindows1252) {
  // "café.jpg" with é = 0xE9, a caption "€ 5" with € = 0x80, and a face with ß = 0xDF.
  std::string bytes = HeaderBytes();
  // The font name field at offsets 11 to 50 is refilled with 34 spaces and the six bytes of the
  // Windows-1252 name.
  bytes.replace(11, 40,
                std::string(34, ' ') +
                    "Stra\xDF"
                    "e");
  // Rotation byte 0, then a Windows-1252 file name and caption.
  bytes += std::string("\x00", 1) + "/fotos/caf\xE9.jpg\t\x80 5\r\n";
  const TAlbumReadResult read = ReadAlbum(Bytes(bytes));
  ASSERT_TRUE(read.Album) << read.Detail;
  // Without the UTF-8 marker in the version block, text is decoded as Windows-1252 and returned as
  // UTF-8.
  EXPECT_TRUE(read.Legacy8Bit);
  ASSERT_EQ(read.Album->Entries.size(), 1u);
  EXPECT_EQ(read.Album->Entries[0].FileName, "/fotos/caf\xC3\xA9.jpg");
  EXPECT_EQ(read.Album->Entries[0].Caption, "\xE2\x82\xAC 5");
  EXPECT_EQ(read.Album->Header.Font.Name,
            "Stra\xC3\x9F"
            "e");
}

TEST(AlbumFile, NonLatinNamesRoundTripAsUtf8WithTheMarker) {
  TAlbumDocument album;
  album.Header.Font.Name = "Noto Sans CJK JP";
  album.Entries.push_back({"/home/u/\xE5\x86\x99\xE7\x9C\x9F/\xE6\x9D\xB1\xE4\xBA\xAC.jpg",
                           "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", 2});
  album.Entries.push_back({"/home/u/caf\xC3\xA9.png", "\xE2\x82\xAC", 0});
  const TAlbumWriteResult written = WriteAlbum(album);
  ASSERT_EQ(written.Fault, TAlbumFault::None);
  // Older readers look at the first byte only; the marker follows the version.
  EXPECT_EQ(written.Bytes.substr(kHeaderBytes, 11), "7.80 UTF-8 ");
  // Each entry adds a rotation byte, a TAB, CR and LF, so names and captions are stored as their
  // UTF-8 bytes unchanged.
  EXPECT_EQ(written.Bytes.size() - kHeaderBytes - kVersionBlockBytes,
            2 * 4 + album.Entries[0].FileName.size() + album.Entries[0].Caption.size() +
                album.Entries[1].FileName.size() + album.Entries[1].Caption.size());
  const TAlbumReadResult read = ReadAlbum(Bytes(written.Bytes));
  ASSERT_TRUE(read.Album);
  EXPECT_FALSE(read.Legacy8Bit);
  EXPECT_EQ(*read.Album, album);
}

TEST(AlbumFile, VersionNotStartingWithSevenHasNoRotationBytes) {
  // Version 6.00 lines start straight with the file name, and every entry reads with no quarter
  // turns.
  const std::string bytes = HeaderBytes("6.00") + "C:\\a.jpg\tOne\r\nC:\\b.jpg\t\r\n";
  const TAlbumReadResult read = ReadAlbum(Bytes(bytes));
  ASSERT_TRUE(read.Album);
  ASSERT_EQ(read.Album->Entries.size(), 2u);
  EXPECT_EQ(read.Album->Entries[0], (TAlbumEntry{"C:\\a.jpg", "One", 0}));
  EXPECT_EQ(read.Album->Entries[1], (TAlbumEntry{"C:\\b.jpg", "", 0}));
}

TEST(AlbumFile, LineEndsAndCaptionText) {
  struct Case {
    const char* label;
    std::string lines;
    std::vector<TAlbumEntry> entries;
  };
  // Bare LF also ends a line. Only the first TAB separates name from caption, and later TABs
  // become spaces. A final line with no line end is not kept.
  const Case cases[] = {
      {"empty caption", std::string("\x00", 1) + "/a.jpg\t\r\n", {{"/a.jpg", "", 0}}},
      {"bare LF line ends", std::string("\x01/a.jpg\tA\n\x02/b.jpg\tB\n"), {{"/a.jpg", "A", 1}, {"/b.jpg", "B", 2}}},
      {"TAB inside the caption becomes a space", std::string("\x03/a.jpg\tx\ty\r\n"), {{"/a.jpg", "x y", 3}}},
      {"a last line without CR is dropped", std::string("\x01/a.jpg\tA\r\n\x01/b.jpg\tB"), {{"/a.jpg", "A", 1}}},
  };
  for (const Case& c : cases) {
    const TAlbumReadResult read = ReadAlbum(Bytes(HeaderBytes() + c.lines));
    ASSERT_TRUE(read.Album) << c.label;
    EXPECT_EQ(read.Album->Entries, c.entries) << c.label;
  }
}

TEST(AlbumFile, HeaderValuesRoundTrip) {
  TAlbumDocument album = BeachAlbum();
  // Rows 6 and border 500 are the top of their ranges, and caption option 5 and font size 99 are
  // the largest values the writer accepts here.
  album.Header = {6, 1, 500, true, 5, {"Liberation Serif", 99, -2147483633, true, true}};
  const TAlbumWriteResult written = WriteAlbum(album);
  ASSERT_EQ(written.Fault, TAlbumFault::None);
  // A system colour fills its 12-character field with one space to spare.
  EXPECT_EQ(written.Bytes.substr(53, 12), " -2147483633");
  // Rows "  6", columns "  1", border "500", then flag 1 and caption option 5.
  EXPECT_EQ(written.Bytes.substr(0, 11),
            "  6  15001"
            "5");
  const TAlbumReadResult read = ReadAlbum(Bytes(written.Bytes));
  ASSERT_TRUE(read.Album);
  EXPECT_EQ(*read.Album, album);
}

TEST(AlbumFile, WriterRefusesWhatTheFileCannotHold) {
  struct Case {
    const char* label;
    void (*change)(TAlbumDocument&);
  };
  // Each change breaks one limit; the font name is one byte over its 40-byte field.
  const Case cases[] = {
      {"TAB in a file name", [](TAlbumDocument& a) { a.Entries[0].FileName = "/a\tb.jpg"; }},
      {"LF in a file name", [](TAlbumDocument& a) { a.Entries[0].FileName = "/a\nb.jpg"; }},
      {"empty file name", [](TAlbumDocument& a) { a.Entries[0].FileName.clear(); }},
      {"rotation 4", [](TAlbumDocument& a) { a.Entries[0].QuarterTurns = 4; }},
      {"rows 7", [](TAlbumDocument& a) { a.Header.Rows = 7; }},
      {"border 5", [](TAlbumDocument& a) { a.Header.Border = 5; }},
      {"caption option 6", [](TAlbumDocument& a) { a.Header.CaptionOption = 6; }},
      {"font size 100", [](TAlbumDocument& a) { a.Header.Font.Size = 100; }},
      {"font name of 41 bytes", [](TAlbumDocument& a) { a.Header.Font.Name = std::string(41, 'F'); }},
  };
  for (const Case& c : cases) {
    TAlbumDocument album = BeachAlbum();
    c.change(album);
    const TAlbumWriteResult written = WriteAlbum(album);
    EXPECT_EQ(written.Fault, TAlbumFault::CannotStore) << c.label;
    // A refused album yields no bytes at all, not a partial file.
    EXPECT_TRUE(written.Bytes.empty()) << c.label;
  }
}

TEST(AlbumFile, CaptionsLoseLineBreaksWhenWritten) {
  TAlbumDocument album = BeachAlbum();
  // After writing and reading back, each CR, LF and TAB in a caption ends up as one space, so CRLF
  // becomes two spaces.
  album.Entries[0].Caption = "two\r\nlines\tand a tab";
  const TAlbumWriteResult written = WriteAlbum(album);
  ASSERT_EQ(written.Fault, TAlbumFault::None);
  const TAlbumReadResult read = ReadAlbum(Bytes(written.Bytes));
  ASSERT_TRUE(read.Album);
  EXPECT_EQ(read.Album->Entries[0].Caption, "two  lines and a tab");
}

TEST(AlbumFile, FileReaderRefusesFifoFolderAndMissingFile) {
  test::TTempDir dir;
  const std::string fifo = dir.file("pipe.alb");
  // The test only finishes if opening the FIFO does not wait for a writer.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadAlbumFile(fifo).Fault, TAlbumFault::CannotOpen);
  EXPECT_EQ(ReadAlbumFile(dir.file("missing.alb")).Fault, TAlbumFault::CannotOpen);
  // A folder path is refused in the same way as a FIFO or a missing file.
  EXPECT_EQ(ReadAlbumFile(dir.path().string()).Fault, TAlbumFault::CannotOpen);

  const std::string good = dir.file("beach.alb");
  const std::string bytes = BeachBytes();
  test::WriteFileBytes(good, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const TAlbumReadResult read = ReadAlbumFile(good);
  ASSERT_TRUE(read.Album);
  EXPECT_EQ(*read.Album, BeachAlbum());
}

}  // namespace
}  // namespace lumora::album
