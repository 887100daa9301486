/*
 * Finds the source checkout and the corpus, gives a test a private temporary folder that goes away
 * with it, and reads or writes whole files as bytes.
 */
#include "tests/support/test_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lumora::test {

std::filesystem::path SourceDir() { return LUMORA_SOURCE_DIR; }

std::filesystem::path CorpusDir() {
  // A set but unusable LUMORA_CORPUS gives an empty path rather than falling back to the folder
  // beside the checkout.
  if (const char* env = std::getenv("LUMORA_CORPUS"); env && *env) {
    if (std::filesystem::is_directory(env)) return env;
    return {};
  }
  const std::filesystem::path beside = SourceDir() / ".." / "shared" / "corpus";
  if (std::filesystem::is_directory(beside)) return std::filesystem::weakly_canonical(beside);
  return {};
}

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy of
  // the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TTempDir::~TTempDir() {
  // The error_code form keeps remove_all from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  // A file that cannot be opened reads as an empty vector.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace lumora::test
