/*
 * Carries out file operations on POSIX calls so that no existing name is ever overwritten.
 * Transfers first run CheckTransfer. They then rename through RenameNoReplace, which falls back
 * from renameat2 to a hard link and unlink, and then to an exclusive placeholder. Copies go
 * through CopyOpenFile, which writes a dot-prefixed temporary beside the target, verifies it, and
 * only then places it with RenameNoReplace. Each raw step consults the test fault plan first, so
 * every fallback can be forced. TransferInto calls MoveFile or CopyFile once per candidate name.
 */
#include "fileops/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

#include "fileops/fault_seam.h"

namespace lumora::fileops {
namespace {

// 65536 bytes per read. Stop and progress are looked at once per chunk.
constexpr std::size_t kCopyChunk = 1 << 16;

// The default number 0 makes FailureReason return an empty text.
TFileOpResult Fail(TFileOpError error, int number = 0) { return {error, number}; }

int RawRenameNoReplace(const char* from, const char* to) {
  const TFaultPlan* plan = FaultPlan();
  // A refused flag is reported as EINVAL, which is one of the errors that send RenameNoReplace to
  // its fallbacks.
  if (plan && plan->refuseNoReplaceRename) return EINVAL;
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

int RawLink(const char* from, const char* to) {
  const TFaultPlan* plan = FaultPlan();
  // EPERM is treated by RenameNoReplace as "no hard links here", which moves it on to the
  // placeholder.
  if (plan && plan->refuseHardLinks) return EPERM;
  if (::link(from, to) == 0) return 0;
  return errno;
}

// Takes the name `to` with an empty placeholder made exclusively, then renames over that
// placeholder: nothing that existed before is replaced.
int RenameOverPlaceholder(const char* from, const char* to, bool folder) {
  if (folder) {
    // mkdir and O_EXCL both fail with EEXIST when the name is taken, so the placeholder is only
    // ever a new entry.
    if (::mkdir(to, 0700) != 0) return errno;
  } else {
    const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
  }
  // rename may replace the empty placeholder this call created: any file, or an empty folder for a
  // folder.
  if (::rename(from, to) == 0) return 0;
  // errno is saved before rmdir or unlink can overwrite it. The placeholder is then removed so no
  // empty entry is left.
  const int error = errno;
  if (folder) ::rmdir(to); else ::unlink(to);
  return error;
}

// Device plus inode identify one file whatever path or link reaches it.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Writes all of `size` bytes, retrying interrupted and partial writes.
bool WriteAll(int fd, const char* data, std::size_t size, std::int64_t& written) {
  const TFaultPlan* plan = FaultPlan();
  while (size > 0) {
    // Counts the bytes about to be written. Example: limit 100 with 64 already written makes a
    // 40-byte write fail (104 > 100) before anything is written.
    if (plan && plan->failWriteAfterBytes >= 0 && written + std::int64_t(size) > plan->failWriteAfterBytes) {
      errno = ENOSPC;
      return false;
    }
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // An interrupted write is retried with the same data and size.
      if (errno == EINTR) continue;
      return false;
    }
    // A partial write advances by what was written; the loop then writes the rest.
    data += n;
    size -= std::size_t(n);
    written += n;
  }
  return true;
}

constexpr std::string_view kTemporaryTag = ".lumora-";
constexpr std::string_view kTemporaryEnd = ".part";

// Example: target "/a/b.txt" in process 42 gives "/a/.b.txt.lumora-42-0.part". The shared atomic
// counter gives each later call in the process a new name.
std::string TemporaryNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(target);
  std::string name = ".";
  name += FileNameOf(target);
  name += std::string(kTemporaryTag) + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
          std::string(kTemporaryEnd);
  return folder.empty() ? name : JoinPath(folder, name);
}

bool AllDigits(std::string_view text) {
  // Empty text fails, so both numbers in a temporary name must have at least one digit.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in a temporary name of ours (".NAME.lumora-PID-N.part"), or 0.
pid_t TemporaryOwner(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTemporaryEnd)) return 0;
  name.remove_suffix(kTemporaryEnd.size());
  const std::size_t tag = name.rfind(kTemporaryTag);
  // A tag at position 0 is the leading dot itself, so ".lumora-5-0.part" has no name part and is
  // not one of ours.
  if (tag == 0 || tag == std::string_view::npos) return 0;
  const std::string_view numbers = name.substr(tag + kTemporaryTag.size());
  const std::size_t dash = numbers.find('-');
  // Nine digits at most keeps std::stol in range. Example: ".x.lumora-1234-7.part" yields 1234.
  if (dash == std::string_view::npos || !AllDigits(numbers.substr(0, dash)) || !AllDigits(numbers.substr(dash + 1)) ||
      dash > 9)
    return 0;
  return pid_t(std::stol(std::string(numbers.substr(0, dash))));
}

// Copies the open file `in` (a regular file of `size` bytes) into a new temporary file
// beside `target` and gives it the target's name. On failure nothing new is left.
TFileOpResult CopyOpenFile(int in, const struct stat& sourceInfo, const std::string& target, TCopyMetadata metadata,
                           const TCopyControl* control) {
  std::string temporary;
  int out = -1;
  // Up to 100 fresh names are tried. Only EEXIST moves on to the next name; any other open error
  // ends the copy.
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    temporary = TemporaryNameBeside(target);
    // KeepTimesAndMode starts the file owner-only and sets the source's bits later with fchmod.
    // Fresh asks for 0666, which the umask then narrows.
    const mode_t mode = metadata == TCopyMetadata::KeepTimesAndMode ? 0600 : 0666;
    out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0 && errno != EEXIST) return Fail(TFileOpError::CannotCreate, errno);
  }
  if (out < 0) return Fail(TFileOpError::CannotCreate, EEXIST);
  // Every failure after creation goes through here: the descriptor is closed if open and the
  // temporary is unlinked.
  auto abandon = [&](TFileOpError error, int number) {
    if (out >= 0) ::close(out);
    ::unlink(temporary.c_str());
    return Fail(error, number);
  };

  std::vector<char> buffer(kCopyChunk);
  std::int64_t written = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(TFileOpError::WriteFailed, errno);
    }
    if (n == 0) break;
    if (!WriteAll(out, buffer.data(), std::size_t(n), written)) return abandon(TFileOpError::WriteFailed, errno);
    if (control && control->bytesCopied) *control->bytesCopied += n;
    // Stop is checked after a chunk is written and counted, so bytesCopied may include the last
    // chunk of a stopped copy.
    if (control && control->stop && *control->stop) return abandon(TFileOpError::Stopped, ECANCELED);
  }
  // A source that grew or shrank while being read fails with EIO instead of placing a copy of a
  // different length.
  if (written != sourceInfo.st_size) return abandon(TFileOpError::WriteFailed, EIO);
  if (metadata == TCopyMetadata::KeepTimesAndMode) {
    // Times and mode are set on the open descriptor before fsync and close.
    const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    if (::futimens(out, times) != 0) return abandon(TFileOpError::WriteFailed, errno);
    if (::fchmod(out, sourceInfo.st_mode & 07777) != 0) return abandon(TFileOpError::WriteFailed, errno);
  }
  // fsync before the rename, so the data is on disk before the target name appears.
  if (::fsync(out) != 0) return abandon(TFileOpError::WriteFailed, errno);
  struct stat copied {};
  if (::fstat(out, &copied) != 0 || copied.st_size != sourceInfo.st_size)
    return abandon(TFileOpError::WriteFailed, EIO);
  const int closed = ::close(out);
  // Marked closed so abandon does not close it a second time.
  out = -1;
  if (closed != 0) return abandon(TFileOpError::WriteFailed, errno);

  // The hook runs after the copy is closed and just before it is placed, where a test can create a
  // rival file at the target.
  if (const TFaultPlan* plan = FaultPlan(); plan && plan->beforePlaceCopy) plan->beforePlaceCopy();
  const int placed = RenameNoReplace(temporary, target);
  // A name taken since CheckTransfer gives TargetExists; the temporary goes and the rival stays.
  if (placed == EEXIST) return abandon(TFileOpError::TargetExists, placed);
  if (placed != 0) return abandon(TFileOpError::CannotCreate, placed);
  return {};
}

// The checks every transfer starts with: the source is there, the target name is free
// and the two are not one file.
TFileOpResult CheckTransfer(const std::string& source, const std::string& target, struct stat& sourceLinkInfo) {
  // lstat, so a link source is checked as the link itself.
  if (::lstat(source.c_str(), &sourceLinkInfo) != 0) return Fail(TFileOpError::SourceMissing, errno);
  struct stat targetInfo {};
  if (::lstat(target.c_str(), &targetInfo) == 0) {
    struct stat sourceInfo {};
    // The target is compared with the link and, when the source is a link, with what it points to.
    // A link aimed at the target is therefore SameFile.
    if (SameFile(sourceLinkInfo, targetInfo) ||
        (::stat(source.c_str(), &sourceInfo) == 0 && SameFile(sourceInfo, targetInfo)))
      return Fail(TFileOpError::SameFile, EEXIST);
    // This look at the target is only a first check; the final no-replace step decides again.
    return Fail(TFileOpError::TargetExists, EEXIST);
  }
  return {};
}

}  // namespace

std::string FailureReason(const TFileOpResult& result) {
  if (result || result.errorNumber == 0 || result.error == TFileOpError::InvalidName ||
      result.error == TFileOpError::Stopped)
    return {};
  return std::error_code(result.errorNumber, std::generic_category()).message();
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  const int error = RawRenameNoReplace(from.c_str(), to.c_str());
  // Any other result, including 0, EEXIST and EXDEV, is final.
  if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return error;
  // The file system does not know the flag. A hard link fails when the name is taken.
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) return errno;
  const bool folder = S_ISDIR(info.st_mode);
  if (!folder) {
    const int linked = RawLink(from.c_str(), to.c_str());
    if (linked == 0) {
      // link fails with EEXIST when the name is taken. If unlinking the source then fails, the new
      // link is removed so the file keeps only its old name.
      if (::unlink(from.c_str()) == 0) return 0;
      const int unlinkError = errno;
      ::unlink(to.c_str());
      return unlinkError;
    }
    // Only "no hard links here" errors fall through to the placeholder; EEXIST and all others are
    // returned.
    if (linked != EPERM && linked != EOPNOTSUPP && linked != ENOSYS && linked != EMLINK) return linked;
  }
  // Folders always come here, since hard links are not tried for them.
  return RenameOverPlaceholder(from.c_str(), to.c_str(), folder);
}

TFileOpResult CopyFile(const std::string& source, const std::string& target, TCopyMetadata metadata,
                       const TCopyControl* control) {
  struct stat linkInfo {};
  if (TFileOpResult checked = CheckTransfer(source, target, linkInfo); !checked) return checked;
  // No O_NOFOLLOW, so a link source is copied as the file it points to.
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(TFileOpError::CannotOpen, errno);
  struct stat info {};
  TFileOpResult result;
  // fstat on the opened descriptor checks the file actually opened, not the path.
  if (::fstat(in, &info) != 0) result = Fail(TFileOpError::CannotOpen, errno);
  else if (!S_ISREG(info.st_mode)) result = Fail(TFileOpError::NotRegularFile, EINVAL);
  else result = CopyOpenFile(in, info, target, metadata, control);
  ::close(in);
  return result;
}

TFileOpResult MoveFile(const std::string& source, const std::string& target, const TCopyControl* control) {
  struct stat linkInfo {};
  if (TFileOpResult checked = CheckTransfer(source, target, linkInfo); !checked) return checked;
  const TFaultPlan* plan = FaultPlan();
  // The fault plan skips the rename and forces the between-volumes path.
  const int renamed = plan && plan->renameCrossesVolumes ? EXDEV : RenameNoReplace(source, target);
  if (renamed == 0) return {};
  if (renamed == EEXIST) return Fail(TFileOpError::TargetExists, renamed);
  // Only EXDEV continues to the copy-then-remove path.
  if (renamed != EXDEV) return Fail(TFileOpError::Failed, renamed);

  // Another volume: copy, verify, then remove the source.
  if (!S_ISREG(linkInfo.st_mode)) return Fail(TFileOpError::NotRegularFile, EXDEV);
  if (::access(source.c_str(), W_OK) != 0) return Fail(TFileOpError::SourceReadOnly, errno);
  // O_NOFOLLOW plus the inode check below: if the path was swapped after lstat, the move fails
  // with EAGAIN instead of copying another file.
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return Fail(TFileOpError::CannotOpen, errno);
  struct stat info {};
  TFileOpResult result;
  if (::fstat(in, &info) != 0 || !SameFile(info, linkInfo)) result = Fail(TFileOpError::CannotOpen, EAGAIN);
  else result = CopyOpenFile(in, info, target, TCopyMetadata::KeepTimesAndMode, control);
  ::close(in);
  if (!result) return result;
  // The source is unlinked only after the verified copy holds the target name.
  const bool removed = !(plan && plan->failRemoveSource) && ::unlink(source.c_str()) == 0;
  if (!removed) {
    const int error = plan && plan->failRemoveSource ? EACCES : errno;
    // The move did not happen: the copy goes again and the source stays as it was.
    ::unlink(target.c_str());
    return Fail(TFileOpError::CannotRemoveSource, error);
  }
  return {};
}

TFileOpResult RenameInFolder(const std::string& folder, const std::string& oldName, const std::string& newName) {
  // Both names are checked before joining, so neither can leave the folder through "/" or "..".
  if (folder.empty() || !IsValidFileName(oldName) || !IsValidFileName(newName))
    return Fail(TFileOpError::InvalidName, EINVAL);
  const std::string from = JoinPath(folder, oldName);
  const std::string to = JoinPath(folder, newName);
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) return Fail(TFileOpError::SourceMissing, errno);
  const int renamed = RenameNoReplace(from, to);
  if (renamed == 0) return {};
  if (renamed == EEXIST) return Fail(TFileOpError::TargetExists, renamed);
  return Fail(TFileOpError::Failed, renamed);
}

TFileOpResult DeletePermanently(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return {};
  // ENOENT becomes SourceMissing; any other errno, for example from a folder, becomes Failed.
  return Fail(errno == ENOENT ? TFileOpError::SourceMissing : TFileOpError::Failed, errno);
}

TFileOpResult CreateFolder(const std::string& path) {
  // Only the last part is checked; a missing parent makes mkdir fail, giving Failed.
  if (path.empty() || !IsValidFileName(FileNameOf(path))) return Fail(TFileOpError::InvalidName, EINVAL);
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  return Fail(errno == EEXIST ? TFileOpError::TargetExists : TFileOpError::Failed, errno);
}

TFileOpResult RemoveFolder(const std::string& path) {
  // The empty path and the root are refused before any call.
  if (path.empty() || path == "/") return Fail(TFileOpError::InvalidName, EINVAL);
  if (::rmdir(path.c_str()) == 0) return {};
  return Fail(TFileOpError::Failed, errno);
}

int RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    // Names that are not ours give 0. Our own process's temporaries may be copies still in
    // progress.
    if (owner <= 0 || owner == ::getpid()) continue;
    // Only a process that is gone: a live one (ours or another user's) may still be copying.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    // lstat-style lookup relative to the open folder: links, folders and other non-regular entries
    // are left alone.
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool IsValidFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // Example: "/a" and "/a/" with "b" both give "/a/b"; an empty folder gives "/b".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // "/a/b" gives "b"; "/a/" gives "".
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // "/x" gives "/", "a/b/c" gives "a/b", "name" gives "".
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace lumora::fileops

#include "fileops/selection_rules.h"

namespace lumora::fileops {

TTransferResult TransferInto(const std::string& source, const std::string& folder, TTransfer kind, bool autoRename,
                             const TCopyControl* control) {
  TTransferResult transfer;
  const std::string_view name = FileNameOf(source);
  if (folder.empty() || !IsValidFileName(name)) {
    transfer.result = {TFileOpError::InvalidName, EINVAL};
    return transfer;
  }
  // Candidates longer than 255 bytes stop the loop, which bounds it when every name keeps being
  // taken.
  constexpr std::size_t kNameMax = 255;
  for (int round = 0;; ++round) {
    const std::string candidate = AutoRenameCandidate(name, round);
    transfer.target = JoinPath(folder, candidate);
    if (candidate.size() > kNameMax) {
      // A name grown too long is reported as TargetExists, with ENAMETOOLONG as its number.
      transfer.result = {TFileOpError::TargetExists, ENAMETOOLONG};
      return transfer;
    }
    transfer.result = kind == TTransfer::Move ? MoveFile(source, transfer.target, control)
                                              : CopyFile(source, transfer.target, TCopyMetadata::Fresh, control);
    // The file itself at the target (a move or copy into its own folder) is a taken name too.
    const bool taken = transfer.result.error == TFileOpError::TargetExists || transfer.result.error == TFileOpError::SameFile;
    // Without autoRename the first result is final. With it, only a taken name (TargetExists or
    // SameFile) tries the next round.
    if (!taken || !autoRename) return transfer;
  }
}

}  // namespace lumora::fileops
