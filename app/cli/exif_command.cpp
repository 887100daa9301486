// `lumora-cli exif`: the rows the EXIF window shows, for scripts.
#include <clocale>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "formats/exif_readable.h"
#include "formats/exif_reader.h"

namespace lumora::cli {
namespace {

// Names the row's directory in --raw output: an Exif directory is "Exif" at index 0 and "Exif1",
// "Exif2" and so on after it; any other directory is "IFD" plus its index, such as "IFD0".
std::string DirectoryName(const exif::TExifRow& row) {
  if (row.Directory == exif::TDirectory::Exif) return row.Index == 0 ? "Exif" : "Exif" + std::to_string(row.Index);
  return "IFD" + std::to_string(row.Index);
}

// Fills positions 5 down to 2 of "0x0000" with the low 16 bits as lowercase hex digits, four bits
// at a time; bits above 16 are dropped, so 300 gives "0x012c".
std::string Hex4(unsigned value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s = "0x0000";
  for (int i = 5; i >= 2; --i, value >>= 4) s[std::size_t(i)] = kDigits[value & 15];
  return s;
}

}  // namespace

// Any other argument starting with "--" raises TUsageError, and every remaining argument is a
// file. A file that fails to open is reported on err and makes the result 1, but the later files
// are still listed.
int Exif(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool raw = false, readable = false;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (a == "--raw") raw = true;
    else if (a == "--readable") readable = true;
    else if (a.starts_with("--")) throw TUsageError{"unknown option " + a};
    else files.push_back(a);
  }
  if (files.empty()) throw TUsageError{"exif needs at least one FILE"};
  if (readable) std::setlocale(LC_TIME, "");  // dates in the user's form, as the window shows them
  int status = 0;
  for (const std::string& file : files) {
    const exif::TExifListing listing = exif::ReadExifFile(file);
    if (!listing.OpenError.empty()) {
      err << file << ": " << listing.OpenError << "\n";
      status = 1;
      continue;
    }
    for (const exif::TExifRow& row : listing.Rows) {
      // With more than one file, each line starts with the file name so a script can tell the
      // files apart.
      if (files.size() > 1) out << file << '\t';
      if (raw) out << DirectoryName(row) << '\t' << Hex4(row.Tag) << '\t' << row.Type << '\t' << row.Count << '\t';
      out << row.Description << '\t' << row.Value;
      if (readable) out << '\t' << exif::ReadableValue(row);
      out << '\n';
    }
    // The extra position line is printed only with --readable, and only when the GPS data yields a
    // position.
    const auto position = listing.Gps ? exif::GpsPosition(*listing.Gps) : std::nullopt;
    if (readable && position) {
      if (files.size() > 1) out << file << '\t';
      out << "GPS position\t" << exif::GpsText(*position) << '\t' << exif::MapAddress(*position) << '\n';
    }
  }
  return status;
}

}  // namespace lumora::cli
