// The EXIF reader over the corpus's camera files: every file that has a block lists rows
// from the byte-order mark the manifest names, and the broken ones end without harm.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "formats/exif_reader.h"
#include "tests/support/test_files.h"

namespace lumora::test {
namespace {

struct TManifestRow {
  std::string file, expectation, facts;
};

std::vector<TManifestRow> ExifManifest(const std::filesystem::path& corpus) {
  std::vector<TManifestRow> rows;
  std::ifstream in(corpus / "MANIFEST.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (fields.size() >= 5 && fields[1] == "exif") rows.push_back({fields[0], fields[3], fields[4]});
  }
  return rows;
}

TEST(ExifCorpus, CameraFilesListRowsFromTheirByteOrderMark) {
  const auto corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no conformance corpus (set LUMORA_CORPUS)";
  const auto manifest = ExifManifest(corpus);
  ASSERT_FALSE(manifest.empty());
  int withRows = 0;
  for (const TManifestRow& row : manifest) {
    SCOPED_TRACE(row.file);
    const exif::TExifListing listing = exif::ReadExifFile((corpus / row.file).string());
    EXPECT_TRUE(listing.OpenError.empty());
    EXPECT_FALSE(listing.Truncated);
    if (row.expectation != "rows") continue;
    ++withRows;
    EXPECT_GT(listing.Rows.size(), 3u);
    // "B=30 II first IFD offset 8": where the mark is and which it is.
    unsigned base = 0;
    char mark[3] = {};
    ASSERT_EQ(std::sscanf(row.facts.c_str(), "B=%u %2s", &base, mark), 2);
    EXPECT_EQ(listing.Base, base);
    EXPECT_EQ(listing.Order, std::string(mark) == "II" ? exif::TByteOrder::Intel : exif::TByteOrder::Motorola);
    EXPECT_EQ(listing.Source, row.file.ends_with(".tiff") ? exif::TBlockSource::TiffFile : exif::TBlockSource::JpegSegment);
  }
  EXPECT_GT(withRows, 40);
}

// Files whose block is not within the first 64 bytes: walking the markers finds it.
TEST(ExifCorpus, BlocksBehindLargerSegmentsAreFound) {
  const auto corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no conformance corpus (set LUMORA_CORPUS)";
  const auto listing = exif::ReadExifFile((corpus / "exif/exif-samples/jpg/orientation/landscape_6.jpg").string());
  EXPECT_EQ(listing.Source, exif::TBlockSource::JpegSegment);
  bool orientation6 = false;
  for (const auto& row : listing.Rows) orientation6 |= row.Tag == 274 && row.Value == "6";
  EXPECT_TRUE(orientation6);
}

}  // namespace
}  // namespace lumora::test
