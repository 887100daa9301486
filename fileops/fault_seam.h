#pragma once
// Faults the unit tests inject into the file-operation core, where real file systems
// cannot be made to fail on cue: a write that fails half-way, a file system that refuses
// the no-replace rename or hard links, a move that crosses volumes, a source that cannot
// be removed, and a hook that runs just before a copy is renamed into place (a rival
// file appearing). Production code never installs a plan; every check is one pointer test.
#include <cerrno>
#include <cstdint>
#include <functional>

namespace lumora::fileops {

struct TFaultPlan {
  std::int64_t failWriteAfterBytes = -1;  // the copy's write fails (ENOSPC) past this many bytes
  bool refuseNoReplaceRename = false;     // renameat2(RENAME_NOREPLACE) gives EINVAL
  bool refuseHardLinks = false;           // link() gives EPERM (FAT, some FUSE systems)
  bool renameCrossesVolumes = false;      // MoveFile's rename gives EXDEV (another volume)
  bool failRemoveSource = false;          // unlink of the moved source gives EACCES
  std::function<void()> beforePlaceCopy;  // runs before the temporary copy takes its name
  std::function<int()> renameError;       // before each no-replace rename: a non-zero errno fails it
};

// Installs `plan` for the calling tests (nullptr removes it). Not thread-safe: tests only.
void SetFaultPlanForTests(const TFaultPlan* plan);
const TFaultPlan* FaultPlan();

}  // namespace lumora::fileops
