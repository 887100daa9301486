#pragma once
// File helpers shared by every test program (none of them needs the image library or Qt):
// the conformance corpus, temporary folders, whole-file reads and writes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumora::test {

// The checkout the tests were built from (fixtures such as fuzz/corpus live there). Only
// test_files.cpp knows the path, so every other test object is the same in every clone and
// ccache shares it between them.
std::filesystem::path SourceDir();

// The conformance corpus: $LUMORA_CORPUS, else ../shared/corpus beside the checkout.
// Empty when absent; tests then skip with a clear line.
std::filesystem::path CorpusDir();

// A fresh empty folder, removed when the object goes away.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace lumora::test
