/*
 * Maps POSIX file status onto the dialog's attribute flags, and changes only the write-permission
 * bits.
 */
#include "fileops/file_attributes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileops/file_ops.h"

namespace lumora::fileops {

TFileAttributes ReadAttributes(const std::string& path) {
  TFileAttributes attributes;
  struct stat info {};
  // lstat looks at a link itself, so a broken link still counts as existing.
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) return attributes;
  attributes.exists = true;
  attributes.modified = info.st_mtime;
  if (FileNameOf(path).starts_with('.')) attributes.bits |= kAttrHidden;
  struct stat target {};
  const bool resolves = ::stat(path.c_str(), &target) == 0;
  // stat follows the link. A broken link, or a target that is neither a regular file nor a folder,
  // is marked system.
  if (!resolves || (!S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))) attributes.bits |= kAttrSystem;
  // access follows links too. A broken link gives ENOENT and is not marked read-only.
  if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) attributes.bits |= kAttrReadOnly;
  return attributes;
}

int SetReadOnly(const std::string& path, bool readOnly) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  const mode_t mode = info.st_mode & 07777;
  // Example: 0644 set read-only becomes 0444; 0444 cleared becomes 0644, so only the owner gets
  // write back.
  const mode_t wanted = readOnly ? mode & ~mode_t(0222) : mode | S_IWUSR;
  if (wanted == mode && (ReadAttributes(path).bits & kAttrReadOnly) == (readOnly ? kAttrReadOnly : 0)) return 0;
  if (::chmod(path.c_str(), wanted) != 0) return errno;
  return 0;
}

}  // namespace lumora::fileops
