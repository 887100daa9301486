/*
 * Moves a file into a per-user trash folder made of a files folder and an info folder, and writes
 * a .trashinfo record of where the file came from and when. MoveToTrash resolves the file's
 * folder. It uses the home trash when the file shares that trash's device, and otherwise a trash
 * at the top of the file's volume. It checks that both sub-folders are real folders owned by the
 * user on that device. It then claims a free name by creating the info record exclusively, before
 * renaming the file without replacement. Failures come back as a TTrashResult, which
 * TrashFailureReason turns into words.
 */
#include "fileops/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "fileops/file_ops.h"

namespace lumora::fileops {
namespace {

// Callers pass errno themselves, read right after the call that failed.
TTrashResult Fail(TTrashError error, int number) {
  TTrashResult result;
  result.error = error;
  result.errorNumber = number;
  return result;
}

bool IsAbsolute(const char* text) { return text && text[0] == '/'; }

// Makes `folder` and the folders above it that are missing, private to the user.
bool MakeFolders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;  // a file stands where the folder should be
    return false;
  }
  const std::string parent = FolderOf(folder);
  // Climbs until FolderOf gives an empty or unchanged path, then creates folders downward with
  // mode 0700. EEXIST is accepted for a folder made in the meantime.
  if (!parent.empty() && parent != folder && !MakeFolders(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// A trash folder we may use: a real folder (not a link), ours, on the file's volume.
bool UsableTrash(const std::string& folder, dev_t device) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  // Uses lstat, so a link to a folder is refused.
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && info.st_dev == device;
}

// Callers ignore this result; the UsableTrash check that follows decides.
bool MakePrivateFolder(const std::string& folder) { return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST; }

std::string RealFolder(const std::string& folder) {
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(folder.c_str(), nullptr), &::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// The top folder of the volume that holds `folder` (a real path).
std::string VolumeTop(std::string folder, dev_t device) {
  while (folder != "/") {
    const std::string parent = FolderOf(folder);
    struct stat info {};
    // Climbs while the parent sits on the same device. Example: for /mnt/usb/photos on a volume
    // mounted at /mnt/usb, /mnt has another device, so the top is /mnt/usb.
    if (parent.empty() || ::stat(parent.c_str(), &info) != 0 || info.st_dev != device) break;
    folder = parent;
  }
  return folder;
}

std::string VolumeTrash(const std::string& top, dev_t device) {
  const std::string uid = std::to_string(::getuid());
  const std::string shared = JoinPath(top, ".Trash");
  struct stat info {};
  // The shared .Trash is used only when it is a real folder with the sticky bit, and the user's
  // numbered folder inside it must pass UsableTrash. Otherwise the per-user .Trash-uid at the top
  // is tried.
  if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
    const std::string mine = JoinPath(shared, uid);
    MakePrivateFolder(mine);
    if (UsableTrash(mine, device)) return mine;
  }
  const std::string own = JoinPath(top, ".Trash-" + uid);
  MakePrivateFolder(own);
  return UsableTrash(own, device) ? own : std::string();
}

// The device of `path`, or of the nearest folder above it that exists.
dev_t DeviceOfNearest(std::string path) {
  // The home trash may not exist yet, so the nearest existing folder above it supplies the device.
  // The result is dev_t(-1) when nothing up to / exists.
  struct stat info {};
  while (!path.empty()) {
    if (::stat(path.c_str(), &info) == 0) return info.st_dev;
    if (path == "/") break;
    path = FolderOf(path);
  }
  return dev_t(-1);
}

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  ::localtime_r(&now, &local);
  char text[32];
  // Local time with seconds and no zone suffix.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// "photo.jpg", then "photo.2.jpg", "photo.3.jpg", ...
std::string TrashName(std::string_view name, int n) {
  if (n == 1) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const std::string number = "." + std::to_string(n);
  // A name without a dot, or with only a leading one, gets the number at the end: "README" gives
  // "README.2" and ".bashrc" gives ".bashrc.2".
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + number;
  return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

bool WriteAllText(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      // A write interrupted by a signal is retried, and a short write continues from done.
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

std::string HomeTrashFolder() {
  const char* dataHome = ::getenv("XDG_DATA_HOME");
  // Only absolute values are used; a relative or unset variable falls through to the next choice.
  if (IsAbsolute(dataHome)) return JoinPath(dataHome, "Trash");
  const char* home = ::getenv("HOME");
  if (IsAbsolute(home)) return JoinPath(JoinPath(home, ".local/share"), "Trash");
  return {};
}

std::string PercentEncodePath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                      u == '_' || u == '.' || u == '~' || u == '/';
    if (keep) {
      encoded += c;
    } else {
      encoded += '%';
      // Example: a space, 0x20, becomes "%20"; slashes are kept, so the result still reads as a
      // path.
      encoded += kHex[u >> 4];
      encoded += kHex[u & 15];
    }
  }
  return encoded;
}

std::string TrashFailureReason(const TTrashResult& result) {
  switch (result.error) {
    case TTrashError::None:
      return {};
    case TTrashError::NoHomeTrash:
      // ENOENT here means no home could be found; other numbers fall through to the generic
      // wording.
      if (result.errorNumber == ENOENT) return "no home trash folder";
      break;
    case TTrashError::NoTrashOnVolume:
      return "no trash folder on the file's volume";
    default:
      break;
  }
  const std::string words = FailureReason({TFileOpError::Failed, result.errorNumber});
  return words.empty() ? std::string("not moved") : words;
}

TTrashResult MoveToTrash(const std::string& given) {
  struct stat source {};
  // Uses lstat, so a link is trashed as itself, not as its target.
  if (given.empty() || ::lstat(given.c_str(), &source) != 0) return Fail(TTrashError::SourceMissing, errno);
  std::string folder = FolderOf(given);
  if (folder.empty()) folder = ".";
  // Only the folder is resolved. The last name is kept, so a link is not swapped for its target.
  folder = RealFolder(folder);
  if (folder.empty()) return Fail(TTrashError::SourceMissing, errno);
  const std::string path = JoinPath(folder, FileNameOf(given));

  std::string trash;
  std::string infoPath = path;
  const std::string home = HomeTrashFolder();
  // Without a home to put it in, no trash folder is guessed (never one in the working folder).
  if (home.empty()) return Fail(TTrashError::NoHomeTrash, ENOENT);
  // Files on the home trash's volume go there or nowhere: a volume trash is only for
  // files of other volumes.
  if (DeviceOfNearest(home) == source.st_dev) {
    if (!MakeFolders(home)) return Fail(TTrashError::NoHomeTrash, errno);
    trash = home;
  } else {
    const std::string top = VolumeTop(folder, source.st_dev);
    trash = VolumeTrash(top, source.st_dev);
    if (trash.empty()) return Fail(TTrashError::NoTrashOnVolume, EXDEV);
    // Volume trashes store the path relative to the volume top. Example: top /mnt/usb and path
    // /mnt/usb/a/b.txt give a/b.txt; the home trash keeps the absolute path.
    infoPath = top == "/" ? path.substr(1) : path.substr(top.size() + 1);
  }
  const std::string files = JoinPath(trash, "files");
  const std::string infos = JoinPath(trash, "info");
  MakePrivateFolder(files);
  MakePrivateFolder(infos);
  // Both folders are checked against the source's device, so the final rename stays on one file
  // system.
  if (!UsableTrash(files, source.st_dev) || !UsableTrash(infos, source.st_dev))
    return Fail(TTrashError::NoTrashOnVolume, EACCES);

  const std::string text = "[Trash Info]\nPath=" + PercentEncodePath(infoPath) + "\nDeletionDate=" + LocalTimeText() + "\n";
  for (int n = 1; n < 10000; ++n) {
    const std::string name = TrashName(FileNameOf(path), n);
    const std::string info = JoinPath(infos, name + ".trashinfo");
    // O_EXCL makes the record claim the name: if a record already exists, the name is taken and
    // the next number is tried.
    const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Fail(TTrashError::CannotWriteInfo, errno);
    }
    // fsync makes the record durable before the file moves, so a trashed file is not left without
    // its record after a crash.
    const bool written = WriteAllText(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      // errno is saved before unlink can change it.
      const int error = errno;
      ::unlink(info.c_str());
      return Fail(TTrashError::CannotWriteInfo, error);
    }
    const std::string target = JoinPath(files, name);
    const int moved = RenameNoReplace(path, target);
    // A file already sits at the target under that name, so the record is withdrawn and the next
    // number is tried.
    if (moved == EEXIST) {
      ::unlink(info.c_str());
      continue;
    }
    if (moved != 0) {
      ::unlink(info.c_str());
      return Fail(TTrashError::MoveFailed, moved);
    }
    // Landed in the trash folder, not somewhere a wrong guess put it.
    struct stat landed {};
    // The entry at the target must be the same inode on the same device as the one lstat saw at
    // the start.
    if (::lstat(target.c_str(), &landed) != 0 || landed.st_ino != source.st_ino || landed.st_dev != source.st_dev)
      return Fail(TTrashError::MoveFailed, EIO);
    TTrashResult result;
    result.trashFolder = trash;
    result.trashedName = name;
    return result;
  }
  // All 9999 numbered names were taken.
  return Fail(TTrashError::CannotWriteInfo, EEXIST);
}

}  // namespace lumora::fileops
