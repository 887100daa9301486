#pragma once
// Moving, copying, renaming and deleting files without ever losing one.
//
// - Nothing is replaced: a move or rename onto an existing name fails (renameat2 with
//   RENAME_NOREPLACE; where a file system refuses that flag, a hard link and unlink, and
//   where it has no hard links either, an exclusively created placeholder that the rename
//   then takes over).
// - A copy is written to a temporary name beside the target, checked (every read and
//   write, fsync, close, the size), and only then takes the target's name, again without
//   replacing. Any failure removes the temporary file and leaves the source as it was.
// - A move between volumes removes the source only after the verified copy, and keeps the
//   modification time and permission bits; if the source cannot be removed the move fails
//   with both files in place.
// - Source and target that are the same file (same device and inode) are refused.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::fileops {

enum class TFileOpError {
  None,
  SourceMissing,    // nothing at the source path
  CannotOpen,       // the source cannot be opened for reading
  NotRegularFile,   // a folder, device, FIFO, socket or (where not allowed) a link
  TargetExists,     // the target name is taken
  SameFile,         // source and target are one file
  CannotCreate,     // the target (or its temporary) cannot be created in its folder
  WriteFailed,      // reading, writing, flushing or verifying the copy failed
  SourceReadOnly,   // a move between volumes of a file the user may not change
  CannotRemoveSource,
  InvalidName,      // empty, ".", "..", or holding "/" or NUL
  Failed,           // any other refusal of the system (see errorNumber)
  Stopped,          // the caller asked to stop during the copy: nothing new is left
};

struct TFileOpResult {
  TFileOpError error = TFileOpError::None;
  int errorNumber = 0;  // errno of the failing call, 0 when none
  explicit operator bool() const { return error == TFileOpError::None; }
};

// What a long copy reports and how it is stopped (both optional). A copy that sees `stop`
// set removes its temporary file and fails with Stopped; `bytesCopied` grows by every
// chunk written. Both are read and written from the copying thread only through atomics.
struct TCopyControl {
  const std::atomic<bool>* stop = nullptr;
  std::atomic<std::int64_t>* bytesCopied = nullptr;
};

// The system's words for why an operation failed ("Permission denied", "No space left on
// device", ...); "" when the system gave no reason (success, a name refused before any
// call, a stop asked by the caller).
std::string FailureReason(const TFileOpResult& result);

// Renames `from` to `to` without replacing anything at `to`; errno-style result (0 on
// success, EEXIST when `to` exists, EXDEV across volumes). Works for files and folders.
int RenameNoReplace(const std::string& from, const std::string& to);

// Moves `source` to `target` (a full path). On one volume a rename, which moves links and
// folders as they are; between volumes a verified copy of a regular file, then the source
// is removed. A read-only source is not moved between volumes (SourceReadOnly).
TFileOpResult MoveFile(const std::string& source, const std::string& target, const TCopyControl* control = nullptr);

enum class TCopyMetadata { Fresh, KeepTimesAndMode };
// Copies the file `source` (links followed) to the new file `target`. Fresh: the copy has
// the current time and the default permissions; KeepTimesAndMode: the source's.
TFileOpResult CopyFile(const std::string& source, const std::string& target,
                       TCopyMetadata metadata = TCopyMetadata::Fresh, const TCopyControl* control = nullptr);

// Renames the entry `oldName` of `folder` to `newName` in the same folder.
TFileOpResult RenameInFolder(const std::string& folder, const std::string& oldName, const std::string& newName);

// Removes a file (or a link) for good.
TFileOpResult DeletePermanently(const std::string& path);

// Creates one folder (its parent must exist); removes one empty folder.
TFileOpResult CreateFolder(const std::string& path);
TFileOpResult RemoveFolder(const std::string& path);

// Removes the temporary copies (".NAME.lumora-PID-N.part") that a run of this program left
// in `folder` when it was killed: only regular files whose process is gone. Returns how
// many were removed.
int RemoveStaleTemporaries(const std::string& folder);

// A name one entry of a folder may have: not empty, not "." or "..", no "/" or NUL.
bool IsValidFileName(std::string_view name);

// `folder` joined with `name` by one "/".
std::string JoinPath(std::string_view folder, std::string_view name);
// The part after the last "/" (the whole text without one).
std::string_view FileNameOf(std::string_view path);
// The part before the last "/" ("/" for a file in the root, "" without a "/").
std::string FolderOf(std::string_view path);

}  // namespace lumora::fileops

namespace lumora::fileops {

// Moves or copies `source` into `folder` under its own name. With `autoRename`, a name
// that is taken is replaced by the next AutoRenameCandidate and tried again; each try is
// itself a no-replace operation, so a file appearing between tries is never overwritten.
// The source's own name in its own folder counts as taken.
struct TTransferResult {
  TFileOpResult result;
  std::string target;  // the full path used (or last tried)
};
enum class TTransfer { Move, Copy };
TTransferResult TransferInto(const std::string& source, const std::string& folder, TTransfer kind, bool autoRename,
                             const TCopyControl* control = nullptr);

}  // namespace lumora::fileops
