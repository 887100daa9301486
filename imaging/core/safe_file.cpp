/*
 * Writes a file through a temporary file in the target's folder. WriteFileSafely creates the
 * temporary file with mkstemp, gives it the target's permissions, and hands a TTempFileStream to
 * the caller's callback. Commit then flushes and syncs it, and it is moved onto the target. With
 * Keep, RenameNoReplace places it only under a free name; otherwise std::rename replaces the
 * target, after a symbolic link at the path has been resolved. Any failure before or during
 * placing unlinks the temporary file.
 */
#include "imaging/core/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/core/stream.h"

namespace lumora {
namespace {

// Only a path that is itself a symbolic link is resolved. A regular file, a missing name or a link
// realpath cannot resolve comes back unchanged.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
  }
  return path;
}

// "a/b.png" gives "a", "b.png" gives "." and "/b.png" gives "/", so the temporary file sits in the
// target's own folder and the rename stays within one file system.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t NewFileMode() {
  // The umask can only be read by setting it, so it is set to 0 and put back at once. A mask of
  // 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A temporary file whose own stream flushes to disk before it is renamed.
class TTempFileStream : public TStream, public TPlacedWrites {
 public:
  // On success fdopen owns the descriptor. On failure it is closed here, and the caller's catch
  // removes the file name.
  explicit TTempFileStream(int fd) : file_(fdopen(fd, "wb")) {
    if (!file_) {
      close(fd);
      throw EStreamError(std::string("Cannot create temporary file. ") + std::strerror(errno));
    }
  }
  ~TTempFileStream() override {
    if (file_) std::fclose(file_);
  }
  size_t Read(void*, size_t) override { return 0; }
  void Write(const void* buffer, size_t count) override {
    if (std::fwrite(buffer, 1, count, file_) != count) throw EStreamError("Stream write error");
  }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    // A zero move from the current position only reports the position, without seeking.
    if (!(origin == SeekOrigin::Current && offset == 0)) fseeko(file_, offset, whence);
    return ftello(file_);
  }
  bool WriteAt(int64_t position, const void* buffer, size_t count) override {
    return WriteFileAt(file_, position, buffer, count);
  }
  int64_t Size() override {
    const off_t here = ftello(file_);
    fseeko(file_, 0, SEEK_END);
    const off_t end = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    return end;
  }
  void Commit() {
    // file_ is cleared first so the destructor never closes the file a second time, even when
    // Commit throws.
    std::FILE* f = file_;
    file_ = nullptr;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    // fsync makes the bytes reach the disk before the rename makes them visible under the target's
    // name.
    ok = ok && fsync(fileno(f)) == 0;
    // fclose runs even after an earlier step failed, so the file is closed exactly once.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) throw EStreamError(std::string("Stream write error. ") + std::strerror(errno));
  }

 private:
  std::FILE* file_;
};

}  // namespace

void WriteFileSafely(const std::string& path, const std::function<void(TStream&)>& write, TExistingFile existing) {
  const bool keep = existing == TExistingFile::Keep;
  // Keep uses the path as given, so a symbolic link there counts as a taken name.
  const std::string target = keep ? path : ResolveTarget(path);
  const std::string folder = FolderOf(target);
  std::string pattern = folder + "/.lumora-save-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) throw EStreamError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  const std::string tempPath(name.data());

  struct stat st;
  // An existing target lends its permission bits. Otherwise the file gets what a plain create
  // would get under the current umask, replacing mkstemp's owner-only mode.
  const mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
  fchmod(fd, mode);

  // An exception from opening the stream, from the callback or from Commit removes the temporary
  // file and passes on unchanged.
  try {
    TTempFileStream stream(fd);
    write(stream);
    stream.Commit();
  } catch (...) {
    unlink(tempPath.c_str());
    throw;
  }
  const bool placed = keep ? RenameNoReplace(tempPath, target) : std::rename(tempPath.c_str(), target.c_str()) == 0;
  if (!placed) {
    // errno is saved before unlink, which may change it.
    const int err = errno;
    unlink(tempPath.c_str());
    throw EStreamError("Cannot create file \"" + path + "\". " + std::strerror(err));
  }
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  // RENAME_NOREPLACE fails with EEXIST when `to` exists. EINVAL or ENOSYS mean the flag is not
  // supported, so the hard link below is tried instead.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // File systems without renameat2 flags: a hard link fails when the name exists.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  // After the link both names refer to the file; removing `from` leaves only `to`.
  return unlink(from.c_str()) == 0;
}

}  // namespace lumora
