#include "app/cli/metafile_handoff.h"

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "imaging/core/registry.h"
#include "imaging/core/stream.h"

namespace lumora::cli {
namespace {

bool IsMetafile(const char* path) {
  try {
    TFileStream stream(path, TFileStream::OpenRead);
    const TFileFormatReader* reader = FindReader(stream, FileExtensionLower(path));
    return reader && (reader->Extension == "wmf" || reader->Extension == "emf");
  } catch (const std::exception&) {
    return false;  // the load reports what is wrong with the file
  }
}

// `convert IN OUT ...` or `convert IN... --out-dir DIR ...` with an IN read by the metafile
// readers (found as any load finds them).
bool ConvertsAMetafile(int argc, char** argv) {
  if (argc < 3 || std::string_view(argv[1]) != "convert") return false;
  for (int i = 2; i < argc && std::string_view(argv[i]).substr(0, 2) != "--"; ++i)
    if (IsMetafile(argv[i])) return true;
  return false;
}

}  // namespace

void HandOffMetafileConversion(int argc, char** argv, const char* program) {
  if (!ConvertsAMetafile(argc, argv)) return;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const std::string beside = (self.parent_path() / program).string();
  ::execv(beside.c_str(), argv);  // returns only when the program cannot be started
}

}  // namespace lumora::cli
