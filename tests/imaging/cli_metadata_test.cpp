// `lumora-cli convert` keeps a photo's metadata: every EXIF and XMP row exiv2 lists of
// the corpus's camera files is in the converted JPEG (but the orientation and thumbnail
// rows of a picture turned upright) and its blocks in a PNG and a WebP; --strip leaves
// none and --strip-gps no location. TIFF keeps the EXIF rows both ways.
// `lumora-cli exif` reads the written files back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "formats/exif_reader.h"
#include "formats/metadata_blocks.h"
#include "tests/support/cli_run.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace lumora::test {
namespace {

// exiv2's rows of the EXIF, XMP and IPTC metadata: key, type, count and value as it prints them.
std::set<std::string> Exiv2Rows(const std::string& file) {
  std::set<std::string> rows;
  // exiv2 fails on a file without metadata: that is no rows.
  const std::optional<std::string> output = RunProgram({"exiv2", "-pa", file});
  std::istringstream lines(output.value_or(""));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Exif.", 0) == 0 || line.rfind("Xmp.", 0) == 0 || line.rfind("Iptc.", 0) == 0) rows.insert(line);
  return rows;
}

bool IsThumbnailRow(const std::string& row) { return row.rfind("Exif.Thumbnail.", 0) == 0; }
bool IsOrientationRow(const std::string& row) {
  return row.rfind("Exif.Image.Orientation ", 0) == 0 || row.rfind("Xmp.tiff.Orientation ", 0) == 0;
}
bool IsLocationRow(const std::string& row) {
  return row.rfind("Exif.GPSInfo.", 0) == 0 || row.rfind("Exif.Image.GPSTag ", 0) == 0 ||
         row.find(".GPS") != std::string::npos;
}

// The camera JPEGs of the corpus that carry an EXIF block.
std::vector<std::filesystem::path> CameraJpegs(const std::filesystem::path& corpus) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus / "exif" / "exif-samples" / "jpg")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".jpg" && ext != ".jpeg")) continue;
    if (entry.path().parent_path().filename() == "invalid") continue;
    if (exif::ReadExifFile(entry.path().string()).Rows.empty()) continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::vector<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

std::string Lines(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += "  " + r + "\n";
  return s;
}

// lumora-cli exif's rows of the file, without the thumbnail's and the orientation.
std::set<std::string> LumoraRows(const std::string& file) {
  std::set<std::string> rows;
  std::istringstream lines(RunCli({"exif", "--raw", file}).out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("IFD1\t", 0) != 0 && line.find("\t0x0112\t") == std::string::npos) rows.insert(line);
  return rows;
}

class CliMetadataCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("exiv2")) GTEST_SKIP() << "exiv2 is not installed (scripts/install-deps.sh installs it)";
    corpus_ = CorpusDir();
    if (corpus_.empty()) GTEST_SKIP() << "no conformance corpus (set LUMORA_CORPUS)";
    files_ = CameraJpegs(corpus_);
    ASSERT_GT(files_.size(), 40u);
  }
  std::filesystem::path corpus_;
  std::vector<std::filesystem::path> files_;
  TTempDir dir_;
};

TEST_F(CliMetadataCorpus, ConvertToJpegKeepsEveryRow) {
  int turned = 0;
  for (const auto& source : files_) {
    SCOPED_TRACE(source.string());
    const std::string out = dir_.file("kept.jpg");
    std::filesystem::remove(out);
    ASSERT_EQ(RunCli({"convert", source.string(), out}).status, 0);
    const bool upright = exif::ExifOrientation(exif::ReadExifFile(source.string())).value_or(1) == 1;
    turned += !upright;
    std::set<std::string> before = Exiv2Rows(source.string()), after = Exiv2Rows(out);
    if (!upright) {
      std::erase_if(before, [](const std::string& r) { return IsThumbnailRow(r) || IsOrientationRow(r); });
      std::erase_if(after, IsThumbnailRow);
      EXPECT_EQ(exif::ExifOrientation(exif::ReadExifFile(out)), 1);
    }
    const std::vector<std::string> lost = Difference(before, after);
    EXPECT_TRUE(lost.empty()) << "lost:\n" << Lines(lost);
    EXPECT_EQ(LumoraRows(source.string()), LumoraRows(out));
    // A PNG and a WebP carry the same blocks, whatever profile the camera embedded.
    const metadata::TMetadataBlocks jpeg = metadata::ReadMetadataFile(out);
    for (const char* name : {"kept.png", "kept.webp"}) {
      std::filesystem::remove(dir_.file(name));
      ASSERT_EQ(RunCli({"convert", source.string(), dir_.file(name)}).status, 0) << name;
      const metadata::TMetadataBlocks other = metadata::ReadMetadataFile(dir_.file(name));
      EXPECT_EQ(other.Exif, jpeg.Exif) << name;
      EXPECT_EQ(other.Icc, jpeg.Icc) << name;
    }
  }
  EXPECT_GT(turned, 0);  // the corpus's landscape_6.jpg among them
}

TEST_F(CliMetadataCorpus, StripLeavesNoRows) {
  for (const auto& source : files_) {
    SCOPED_TRACE(source.string());
    const std::string out = dir_.file("stripped.jpg");
    std::filesystem::remove(out);
    ASSERT_EQ(RunCli({"convert", source.string(), out, "--strip"}).status, 0);
    EXPECT_TRUE(Exiv2Rows(out).empty());
    EXPECT_TRUE(RunCli({"exif", out}).out.empty());
  }
}

TEST_F(CliMetadataCorpus, StripGpsLeavesNoLocationAndKeepsTheRest) {
  int located = 0;
  for (const auto& source : files_) {
    SCOPED_TRACE(source.string());
    const std::string out = dir_.file("no_gps.jpg");
    std::filesystem::remove(out);
    ASSERT_EQ(RunCli({"convert", source.string(), out, "--strip-gps", "--no-auto-orient"}).status, 0);
    std::set<std::string> before = Exiv2Rows(source.string()), after = Exiv2Rows(out);
    located += std::any_of(before.begin(), before.end(), IsLocationRow);
    EXPECT_FALSE(std::any_of(after.begin(), after.end(), IsLocationRow)) << Lines({after.begin(), after.end()});
    std::erase_if(before, IsLocationRow);
    const std::vector<std::string> lost = Difference(before, after);
    EXPECT_TRUE(lost.empty()) << "lost:\n" << Lines(lost);
  }
  EXPECT_GT(located, 0);  // the corpus's gps/ files among them
}

// The rows a TIFF carries over from a camera JPEG: those of the picture's, Exif, GPS and
// interoperability directories, but the pointers (their offsets move), the thumbnail's and
// those that describe how a file stores its pixels (a TIFF writes its own). The maker's
// notes are kept as bytes; makers whose notes count offsets from the block lose them.
bool IsCarriedToTiff(const std::string& row) {
  static const char* const kGroups[] = {"Exif.Image.", "Exif.Photo.", "Exif.GPSInfo.", "Exif.Iop."};
  static const char* const kLeft[] = {"Exif.Image.XResolution ", "Exif.Image.YResolution ",
                                      "Exif.Image.ResolutionUnit ", "Exif.Image.YCbCrPositioning ",
                                      "Exif.Image.ImageWidth ", "Exif.Image.ImageLength ",
                                      "Exif.Image.ExifTag ", "Exif.Image.GPSTag ",
                                      "Exif.Photo.InteroperabilityTag "};
  const auto starts = [&](const char* prefix) { return row.rfind(prefix, 0) == 0; };
  return std::any_of(std::begin(kGroups), std::end(kGroups), starts) &&
         std::none_of(std::begin(kLeft), std::end(kLeft), starts);
}

// The rows of a TIFF's own directory that lay out its pixels and profile.
bool IsStructureRow(const std::string& row) {
  static const char* const kNames[] = {"BitsPerSample", "Compression", "ExtraSamples", "InterColorProfile",
                                       "NewSubfileType", "PhotometricInterpretation", "PlanarConfiguration",
                                       "Predictor", "RowsPerStrip", "SampleFormat", "SamplesPerPixel",
                                       "StripByteCounts", "StripOffsets", "XMLPacket"};
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* name) { return row.rfind(std::string("Exif.Image.") + name + " ", 0) == 0; });
}

TEST_F(CliMetadataCorpus, TiffKeepsTheRowsBothWays) {
  for (const auto& source : files_) {
    SCOPED_TRACE(source.string());
    std::set<std::string> before = Exiv2Rows(source.string());
    std::erase_if(before, [](const std::string& r) { return !IsCarriedToTiff(r) || IsStructureRow(r); });
    for (const char* order : {"ii", "mm"}) {
      const std::string tiff = dir_.file("kept.tif"), back = dir_.file("back.jpg");
      std::filesystem::remove(tiff);
      std::filesystem::remove(back);
      ASSERT_EQ(RunCli({"convert", source.string(), tiff, "--no-auto-orient", "--tiff-byte-order", order}).status, 0);
      ASSERT_EQ(RunCli({"convert", tiff, back, "--no-auto-orient"}).status, 0);
      const std::vector<std::string> lostInTiff = Difference(before, Exiv2Rows(tiff));
      EXPECT_TRUE(lostInTiff.empty()) << order << " lost in the TIFF:\n" << Lines(lostInTiff);
      const std::vector<std::string> lostInJpeg = Difference(before, Exiv2Rows(back));
      EXPECT_TRUE(lostInJpeg.empty()) << order << " lost in the JPEG made of the TIFF:\n" << Lines(lostInJpeg);
    }
  }
}

// The corpus's TIFF files: their descriptive rows come through a conversion to JPEG.
TEST_F(CliMetadataCorpus, TiffSourcesGiveTheirRowsToAJpeg) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus_ / "exif" / "exif-samples" / "tiff")) {
    if (entry.path().extension() != ".tiff") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    std::set<std::string> before = Exiv2Rows(entry.path().string());
    std::erase_if(before, [](const std::string& r) {
      return r.rfind("Xmp.", 0) != 0 && (!IsCarriedToTiff(r) || IsStructureRow(r));
    });
    const std::string out = dir_.file("from_tiff.jpg");
    std::filesystem::remove(out);
    ASSERT_EQ(RunCli({"convert", entry.path().string(), out, "--no-auto-orient"}).status, 0);
    const std::vector<std::string> lost = Difference(before, Exiv2Rows(out));
    EXPECT_TRUE(lost.empty()) << "lost:\n" << Lines(lost);
  }
  EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace lumora::test
