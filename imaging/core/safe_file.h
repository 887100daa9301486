#pragma once
// Writing files without ever losing the old one: the new contents go to a temporary
// file in the same folder, which replaces the target only after it was written
// completely. A failure removes the temporary file and leaves the target untouched.
#include <functional>
#include <string>

namespace lumora {

class TStream;

enum class TExistingFile {
  Replace,  // the new file replaces what is at `path` (through a symbolic link, its target)
  Keep,     // a file at `path`, even one that appears while writing, is never replaced
};

// Calls `write` with a stream on a temporary file beside `path`, then renames it over
// `path` (following a symbolic link to its target). The new file keeps the old file's
// permissions, or gets the usual ones for a new file. Exceptions from `write` pass on.
// With TExistingFile::Keep a taken name raises EStreamError and the temporary file goes.
void WriteFileSafely(const std::string& path, const std::function<void(TStream&)>& write,
                     TExistingFile existing = TExistingFile::Replace);

// Renames `from` to `to` only when `to` does not exist; false (with errno set) otherwise.
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace lumora
