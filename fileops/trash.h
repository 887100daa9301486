#pragma once
// The freedesktop Trash: a file moved there goes to `files/` of a trash folder with a
// matching `info/NAME.trashinfo` (Path= the percent-encoded original path, DeletionDate=
// the local time), so desktop file managers list and restore it.
//
// The trash folder is the home trash ($XDG_DATA_HOME/Trash, or ~/.local/share/Trash) for
// files on its volume; for a file on another volume the volume's own trash: $topdir/.Trash/UID
// when $topdir/.Trash is a real sticky folder, else $topdir/.Trash-UID (made when missing),
// with Path= relative to $topdir. A file is never copied between volumes to reach a trash:
// with no usable trash on its volume the move fails and the file stays.
#include <string>
#include <string_view>

namespace lumora::fileops {

enum class TTrashError {
  None,
  SourceMissing,
  NoHomeTrash,       // neither XDG_DATA_HOME nor HOME names an absolute folder
  NoTrashOnVolume,   // no trash folder could be used or made on the file's volume
  CannotWriteInfo,   // the .trashinfo file could not be written
  MoveFailed,        // the file could not be renamed into files/
};

struct TTrashResult {
  TTrashError error = TTrashError::None;
  int errorNumber = 0;
  std::string trashFolder;  // the trash folder used (with files/ and info/)
  std::string trashedName;  // the name under files/
  explicit operator bool() const { return error == TTrashError::None; }
};

TTrashResult MoveToTrash(const std::string& path);

// Why a move to the Trash failed, in words for a message ("" on success).
std::string TrashFailureReason(const TTrashResult& result);

// The home trash folder from the environment, or "" when none can be named.
std::string HomeTrashFolder();

// The bytes of `path` as a .trashinfo Path= value: everything but unreserved characters
// and "/" as %XX.
std::string PercentEncodePath(std::string_view path);

}  // namespace lumora::fileops
