// `lumora-cli exif`: the rows for scripts, and a peer check against exiv2 over the
// corpus's camera files and generated camera-like files in both byte orders.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "app/cli/cli.h"
#include "tests/support/cli_run.h"
#include "formats/exif_reader.h"
#include "tests/formats/exif_block_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace lumora::test {
namespace {

// Builds a JPEG with an EXIF block in the given byte order. The first list is IFD0, the second is
// IFD1, and the vector is the Exif IFD. Negative signed values are stored as two's complement, as
// in std::uint32_t(-1) and SShort 0xFFF0, so the readers must show them signed.
Bytes CameraJpeg(exif::TByteOrder order) {
  return JpegWithExif(BuildBlock(
      order,
      {{Ascii(271, "NIKON"), Ascii(272, "E950"), Numbers(274, exif::kShort, {1}), Numbers(282, exif::kRational, {300, 1}),
        Ascii(305, "v981-79"), Ascii(306, "2001:04:06 11:51:40")},
       {Numbers(259, exif::kShort, {6}), Numbers(513, exif::kLong, {2036}), Numbers(514, exif::kLong, {4662})}},
      std::vector<TEntry>{Numbers(33434, exif::kRational, {10, 770}), Numbers(33437, exif::kRational, {28, 10}),
                          Numbers(34855, exif::kShort, {80}), Bytes8(36864, exif::kUndefined, {48, 50, 49, 48}),
                          Ascii(36867, "2001:04:06 11:51:40"), Bytes8(37121, exif::kUndefined, {1, 2, 3, 0}),
                          Numbers(37380, exif::kSRational, {std::uint32_t(-1), 3}), Numbers(37383, exif::kShort, {5}),
                          Numbers(37386, exif::kRational, {128, 10}), Numbers(40961, exif::kShort, {1}),
                          Numbers(40962, exif::kLong, {1600}), Numbers(41728, exif::kUndefined, {3}),
                          Numbers(37379, exif::kSLong, {std::uint32_t(-2)}), Numbers(41986, exif::kSShort, {0xFFF0})}));
}

TEST(CliExif, PrintsTheWindowsRowsTabSeparated) {
  TTempDir dir;
  WriteFileBytes(dir.file("a.jpg"), CameraJpeg(exif::TByteOrder::Intel));
  WriteFileBytes(dir.file("none.bmp"), Bytes{'B', 'M', 0, 0});
  const TCliResult one = RunCli({"exif", dir.file("a.jpg")});
  EXPECT_EQ(one.status, 0);
  // Rows are "name\tvalue", and the first two rows are Make and Model.
  EXPECT_EQ(one.out.rfind("Make\tNIKON\nModel\tE950\n", 0), 0u);
  // Rationals are printed unreduced, so {28, 10} is "28/10".
  EXPECT_NE(one.out.find("\nF Number\t28/10\n"), std::string::npos);
  // The SRational {std::uint32_t(-1), 3} reads as -1/3.
  EXPECT_NE(one.out.find("\nExposure Bias Value\t-1/3\n"), std::string::npos);
  // UNDEFINED bytes are joined with commas.
  EXPECT_NE(one.out.find("\nExif Version\t48,50,49,48\n"), std::string::npos);

  // Raw rows hold the IFD, tag in hex, type number, count, name and value.
  const TCliResult raw = RunCli({"exif", "--raw", dir.file("a.jpg")});
  EXPECT_NE(raw.out.find("\nExif\t0x829d\t5\t1\tF Number\t28/10\n"), std::string::npos);
  EXPECT_NE(raw.out.find("\nIFD1\t0x0103\t3\t1\tCompression\t6\n"), std::string::npos);

  // With several files, each row is prefixed by its path. The BMP gives no rows. A missing file is
  // reported on stderr and makes the status 1, without stopping the other files.
  const TCliResult several = RunCli({"exif", dir.file("none.bmp"), dir.file("a.jpg"), dir.file("missing.jpg")});
  EXPECT_EQ(several.status, 1);
  EXPECT_EQ(several.out.rfind(dir.file("a.jpg") + "\tMake\tNIKON\n", 0), 0u);  // nothing for the BMP
  EXPECT_EQ(several.err, dir.file("missing.jpg") + ": No such file or directory\n");
  // No file, or an unknown option, is a usage error.
  EXPECT_EQ(RunCli({"exif"}).status, 2);
  EXPECT_EQ(RunCli({"exif", "--frob", "x"}).status, 2);
}

TEST(CliExif, ReadablePrintsTheWindowsReadableColumnAndThePosition) {
  TTempDir dir;
  // Motorola order here, so the readable column is also checked on big-endian data.
  WriteFileBytes(dir.file("a.jpg"), CameraJpeg(exif::TByteOrder::Motorola));
  const TCliResult r = RunCli({"exif", "--readable", dir.file("a.jpg")});
  EXPECT_EQ(r.status, 0);
  // The third column is derived from the raw value. 10/770 becomes "1/77 s" because 770 / 10 = 77.
  // 28/10 becomes f/2.8. -1/3 becomes -0.33 EV.
  for (const char* line :
       {"\nExposure Time\t10/770\t1/77 s\n", "\nF Number\t28/10\tf/2.8\n", "\nFocal Length\t128/10\t12.8 mm\n",
        "\nMetering Mode\t5\tPattern\n", "\nISO Speed Rating\t80\tISO 80\n", "\nColor Space\t1\tsRGB\n",
        "\nExposure Bias Value\t-1/3\t-0.33 EV\n", "\nExif Version\t48,50,49,48\t48,50,49,48\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
  EXPECT_EQ(r.out.find("GPS position"), std::string::npos);  // the camera gave none

  // A position is the last row, in degrees and as a map address.
  TBlockWriter w(exif::TByteOrder::Intel);
  w.Header();
  // IFD0 holds only the GPS offset, 26. That offset is the 8-byte header plus a 2-byte count, one
  // 12-byte entry and a 4-byte next-IFD pointer, so the GPS IFD follows directly.
  w.Ifd({Raw(exif::kTagGpsOffset, exif::kLong, 1, 26)});
  // Degrees, minutes and seconds convert as 33 + 51/60 + 36/3600 = 33.86 and 151 + 12/60 + 36/3600
  // = 151.21. The "S" reference makes the latitude in the map address negative.
  w.Ifd({Ascii(1, "S"), Numbers(2, exif::kRational, {33, 1, 51, 1, 36, 1}), Ascii(3, "E"),
         Numbers(4, exif::kRational, {151, 1, 12, 1, 36, 1})});
  WriteFileBytes(dir.file("gps.jpg"), JpegWithExif(w.bytes));
  const TCliResult gps = RunCli({"exif", "--readable", dir.file("gps.jpg")});
  // The GPS offset row shows 26 in both columns.
  EXPECT_EQ(gps.out,
            "GPSInfo\t26\t26\nGPS position\t33.86\u00b0 S, 151.21\u00b0 E\t"
            "https://www.openstreetmap.org/?mlat=-33.86&mlon=151.21#map=15/-33.86/151.21\n");
}

// One entry as both programs list it: the IFD, tag, type, count and the value in our
// form (first value; UNDEFINED bytes with commas).
using TPeerRow = std::tuple<std::string, unsigned, unsigned, unsigned, std::string>;

// Only these three exiv2 groups are compared; other groups' lines are skipped.
const std::map<std::string, std::string> kExiv2Groups = {{"Image", "IFD0"}, {"Thumbnail", "IFD1"}, {"Photo", "Exif"}};
// Maps exiv2's type names to TIFF type numbers, so rows from both programs use the same numbers.
const std::map<std::string, unsigned> kExiv2Types = {
    {"Byte", 1},   {"Ascii", 2},  {"Short", 3},  {"Long", 4},  {"Rational", 5}, {"SByte", 6},
    {"Undefined", 7}, {"SShort", 8}, {"SLong", 9}, {"SRational", 10}, {"Float", 11}, {"Double", 12}};

// exiv2 prints every value and its own forms: reduce them to what the EXIF rows show.
std::string OurForm(unsigned type, unsigned count, const std::string& value) {
  // Splits the value into whitespace-separated tokens.
  std::istringstream words(value);
  std::vector<std::string> tokens;
  for (std::string w; words >> w;) tokens.push_back(w);
  switch (type) {
    // ASCII values use the whole text, not the tokens, so inner spaces survive decoding.
    case 2: {
      const std::span bytes(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
      return exif::DecodeText(bytes);
    }
    // Keeps at most kMaxUndefinedBytes tokens, comma-joined. A suffix such as ",… (4 bytes)" is
    // added when count exceeds the tokens shown or the limit. So four bytes 48 50 49 48 with
    // nothing cut give "48,50,49,48".
    case 7: {
      std::string out;
      for (std::size_t i = 0; i < tokens.size() && i < exif::kMaxUndefinedBytes; ++i) out += (i ? "," : "") + tokens[i];
      if (count > tokens.size() || count > exif::kMaxUndefinedBytes) out += ",\u2026 (" + std::to_string(count) + " bytes)";
      return out;
    }
    // Float and double rows are compared with an empty value on exiv2's side.
    case 11: case 12: return "";
    // Other types keep only the first value, as the rows do.
    default: return tokens.empty() ? "" : tokens[0];
  }
}

// Whether exiv2 printed the bytes of an UNDEFINED value (it decodes some, such as the
// user comment, into text).
bool PrintsBytes(const std::string& value) {
  // True only for digit groups separated by single spaces, with no space at either end.
  if (value.empty() || value.front() == ' ' || value.back() == ' ') return false;
  return value.find_first_not_of("0123456789 ") == std::string::npos && value.find("  ") == std::string::npos;
}

// "0x829d Photo        FNumber                     Rational    1  28/10": the tag, group,
// name, type and count, then two spaces and the value (std::regex recurses too deeply
// on the long byte lists of maker notes).
bool SplitExiv2Line(const std::string& line, std::vector<std::string>& fields, std::string& value) {
  fields.clear();
  std::size_t at = 0;
  // Takes the first five space-separated fields: tag, group, name, type and count. A line with
  // fewer fields is rejected.
  while (fields.size() < 5) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string::npos) return false;
    // std::min turns a missing space after the last field into the end of the line.
    at = std::min(line.find(' ', start), line.size());
    fields.push_back(line.substr(start, at - start));
  }
  // The value starts two characters after the count and is empty when the line ends there.
  value = at + 2 <= line.size() ? line.substr(at + 2) : "";
  // Header and other lines are filtered out: the tag must be "0x" plus four characters, and the
  // count must be all digits.
  return fields[0].size() == 6 && fields[0].rfind("0x", 0) == 0 &&
         fields[4].find_first_not_of("0123456789") == std::string::npos;
}

// rows is a multiset, so repeated identical entries are counted.
struct TPeerListing {
  std::multiset<TPeerRow> rows;
  std::set<std::pair<std::string, unsigned>> decoded;  // UNDEFINED values exiv2 showed as text
};

TPeerListing Exiv2Rows(const std::string& file) {
  TPeerListing listing;
  const auto output = RunProgram({"exiv2", "-pv", file});
  // When exiv2 cannot be run the listing is empty, and every row of ours then counts as a
  // mismatch.
  if (!output) return listing;
  std::istringstream lines(*output);
  std::vector<std::string> fields;
  std::string value;
  for (std::string line; std::getline(lines, line);) {
    if (!SplitExiv2Line(line, fields, value)) continue;
    const auto group = kExiv2Groups.find(fields[1]);
    const auto type = kExiv2Types.find(fields[3]);
    if (group == kExiv2Groups.end() || type == kExiv2Types.end()) continue;
    const unsigned tag = unsigned(std::stoul(fields[0], nullptr, 16));
    const unsigned count = unsigned(std::stoul(fields[4]));
    // An UNDEFINED value that exiv2 rendered as text keeps its type and count but gets an empty
    // value. The IFD and tag are recorded so our row is blanked as well.
    if (type->second == 7 && count > 0 && !PrintsBytes(value)) {
      listing.decoded.insert({group->second, tag});
      listing.rows.insert({group->second, tag, 7, count, ""});
      continue;
    }
    listing.rows.insert({group->second, tag, type->second, count, OurForm(type->second, count, value)});
  }
  return listing;
}

// Builds our rows from "--raw" output in the same shape as the exiv2 rows.
std::multiset<TPeerRow> LumoraRows(const std::string& file, const TPeerListing& peer) {
  std::multiset<TPeerRow> rows;
  const TCliResult result = RunCli({"exif", "--raw", file});
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    // getline yields no field after a trailing tab, so a row with an empty value has five cells
    // and is padded to six.
    if (fields.size() == 5) fields.push_back("");
    // Only the IFDs compared with exiv2 are kept; GPS and other rows are skipped.
    if (fields.size() != 6 || (fields[0] != "IFD0" && fields[0] != "IFD1" && fields[0] != "Exif")) continue;
    const unsigned tag = unsigned(std::stoul(fields[1], nullptr, 16));
    // For entries exiv2 decoded, our value is dropped and only tag, type and count are compared.
    const bool decoded = peer.decoded.count({fields[0], tag}) > 0;
    rows.insert({fields[0], tag, unsigned(std::stoul(fields[2])), unsigned(std::stoul(fields[3])), decoded ? "" : fields[5]});
  }
  return rows;
}

// exiv2 leaves out entries that the rows list: the padding entry 0xea1c that Windows
// writes, and, in IFD0, entries with tags of the Exif IFD (0xa000 on) and of the
// interoperability IFD (0x1000 to 0x1002) that some cameras put there.
bool Exiv2LeavesOut(const TPeerRow& row) {
  const auto& [ifd, tag, type, count, value] = row;
  // Tag 0xea1c is excused in every IFD; the other excused ranges apply only to IFD0.
  if (tag == 0xea1c) return true;
  return ifd == "IFD0" && ((tag >= 0xa000 && tag <= 0xa4ff) || (tag >= 0x1000 && tag <= 0x1002));
}

void ExpectSameAsExiv2(const std::string& file) {
  SCOPED_TRACE(file);
  const TPeerListing peer = Exiv2Rows(file);
  // The exiv2 listing is read first, because our rows depend on which entries it decoded.
  const std::multiset<TPeerRow> ours = LumoraRows(file, peer);
  std::vector<TPeerRow> onlyOurs, onlyPeer;
  // set_difference on multisets keeps surplus duplicates. Two identical rows of ours against one
  // of exiv2's leave one row here.
  std::set_difference(ours.begin(), ours.end(), peer.rows.begin(), peer.rows.end(), std::back_inserter(onlyOurs));
  // Rows exiv2 is known to omit are excused only on our side; anything only exiv2 lists always
  // fails.
  std::erase_if(onlyOurs, Exiv2LeavesOut);
  std::set_difference(peer.rows.begin(), peer.rows.end(), ours.begin(), ours.end(), std::back_inserter(onlyPeer));
  auto show = [](const std::vector<TPeerRow>& rows) {
    std::string s;
    for (const auto& [ifd, tag, type, count, value] : rows)
      s += "  " + ifd + " " + std::to_string(tag) + " type " + std::to_string(type) + " count " + std::to_string(count) +
           " [" + value.substr(0, 80) + "]\n";
    return s;
  };
  EXPECT_TRUE(onlyOurs.empty() && onlyPeer.empty()) << "only lumora-cli:\n" << show(onlyOurs) << "only exiv2:\n" << show(onlyPeer);
  // An empty listing on both sides would pass the first check, so this check catches a file from
  // which we read nothing.
  EXPECT_FALSE(ours.empty());
}

TEST(CliExifPeer, SameEntriesAsExiv2OnGeneratedFiles) {
  if (!HaveProgram("exiv2")) GTEST_SKIP() << "exiv2 is not installed (scripts/install-deps.sh installs it)";
  TTempDir dir;
  // Both byte orders run through the same comparison.
  for (const auto order : {exif::TByteOrder::Intel, exif::TByteOrder::Motorola}) {
    const std::string file = dir.file(order == exif::TByteOrder::Intel ? "intel.jpg" : "motorola.jpg");
    WriteFileBytes(file, CameraJpeg(order));
    ExpectSameAsExiv2(file);
  }
}

TEST(CliExifPeer, SameEntriesAsExiv2OnTheCorpus) {
  if (!HaveProgram("exiv2")) GTEST_SKIP() << "exiv2 is not installed (scripts/install-deps.sh installs it)";
  const auto corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no conformance corpus (set LUMORA_CORPUS)";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus / "exif")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".jpg" && ext != ".jpeg" && ext != ".tiff")) continue;
    // Files in directories named "invalid" are skipped.
    if (entry.path().parent_path().filename() == "invalid") continue;  // broken on purpose: see the formats tests
    // Files where our reader finds no rows are not compared.
    if (exif::ReadExifFile(entry.path().string()).Rows.empty()) continue;
    ExpectSameAsExiv2(entry.path().string());
    ++files;
  }
  // Demands more than 40 compared files, so a wrong or thin corpus path cannot pass by skipping
  // nearly everything.
  EXPECT_GT(files, 40);
}

}  // namespace
}  // namespace lumora::test
