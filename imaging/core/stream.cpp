/*
 * Implements the byte streams: TMemoryStream over an owned growable vector or a read-only view,
 * and TFileStream over a stdio file that refuses anything but regular files for reading.
 * WriteFileAt places bytes at an offset with pwrite after flushing the stdio buffer. ReadRemaining
 * and ReadWholeFile build on Size, Position and Read.
 */
#include "imaging/core/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumora {

// Either stream can be positioned past its end, which gives 0 here instead of a negative count.
int64_t TStream::Remaining() {
  const int64_t pos = Position();
  const int64_t size = Size();
  return pos < size ? size - pos : 0;
}

// Size 10, position 8, count 5: two bytes are copied and the position becomes 10. Any further read
// returns 0.
size_t TMemoryStream::Read(void* buffer, size_t count) {
  const int64_t size = static_cast<int64_t>(this->size());
  if (pos_ >= size || count == 0) return 0;
  const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - pos_));
  std::memcpy(buffer, data() + pos_, n);
  pos_ += static_cast<int64_t>(n);
  return n;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  // A view stream refuses every write, even one of zero bytes.
  if (view_) throw EStreamError("Stream write error");
  if (count == 0) return;
  const size_t end = static_cast<size_t>(pos_) + count;
  if (static_cast<size_t>(pos_) == owned_.size()) {
    // Appending, the common case: the bytes go in without clearing the space first.
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    owned_.insert(owned_.end(), bytes, bytes + count);
  } else {
    // Writing past the end grows the buffer with zeros in the gap. Size 4, position 6, count 2
    // gives size 8, with bytes 4 and 5 zero.
    if (end > owned_.size()) owned_.resize(end);
    std::memcpy(owned_.data() + pos_, buffer, count);
  }
  pos_ = static_cast<int64_t>(end);
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = pos_;
  if (origin == SeekOrigin::End) base = static_cast<int64_t>(size());
  // Negative results clamp to 0; positions beyond the end are kept.
  pos_ = std::max<int64_t>(0, base + offset);
  return pos_;
}

namespace {

// A regular file opened for reading, or nullptr with the reason. A FIFO or a device
// named like a picture (a list or an album may name anything) would block or never end,
// so it is refused; the open does not wait for a FIFO's writer.
std::FILE* OpenRegularFileForReading(const std::string& path, std::string& reason) {
  // O_NONBLOCK lets the open of a FIFO return at once. The flag is cleared again once the file is
  // known to be regular, so later reads behave normally.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  // st is zeroed, so a failing fstat reports "Not a regular file".
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    reason = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

}  // namespace

// Create mode opens with "wb", which creates or truncates the file.
TFileStream::TFileStream(const std::string& path, Mode mode) : path_(path) {
  std::string reason;
  if (mode == OpenRead) {
    file_ = OpenRegularFileForReading(path, reason);
  } else {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) reason = std::strerror(errno);
  }
  if (!file_) throw EStreamError((mode == OpenRead ? "Cannot open file \"" : "Cannot create file \"") + path + "\". " + reason);
  // A read stream measures its size once here; Size then returns the cached value without seeking.
  if (mode == OpenRead) readSize_ = Size();
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  // After Close, file_ is null, so Read, Seek and Size return 0 and Write throws.
  if (!file_) return 0;
  return std::fread(buffer, 1, count, file_);
}

void TFileStream::Write(const void* buffer, size_t count) {
  if (!file_ || std::fwrite(buffer, 1, count, file_) != count) {
    throw EStreamError("Stream write error");
  }
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  if (!file_) return 0;
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  if (!(origin == SeekOrigin::Current && offset == 0)) {
    // A negative offset from the start is clamped to 0, as TMemoryStream does.
    if (origin == SeekOrigin::Begin && offset < 0) offset = 0;
    fseeko(file_, offset, whence);
  }
  return ftello(file_);
}

int64_t TFileStream::Size() {
  if (!file_) return 0;
  if (readSize_ >= 0) return readSize_;
  // A created file is measured by seeking to the end and back, which keeps the write position.
  const off_t here = ftello(file_);
  fseeko(file_, 0, SEEK_END);
  const off_t end = ftello(file_);
  fseeko(file_, here, SEEK_SET);
  return end;
}

bool WriteFileAt(std::FILE* file, int64_t position, const void* buffer, size_t count) {
  // The stdio buffer is flushed first, so bytes still buffered reach the file before this write
  // and cannot later land over it.
  if (!file || std::fflush(file) != 0) return false;
  const int fd = fileno(file);
  const auto* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, bytes, count, off_t(position));
    // pwrite may write only part. Count 100 with 60 written continues with 40 bytes at position +
    // 60. EINTR retries, and 0 or another error gives false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    position += n;
    count -= size_t(n);
  }
  return true;
}

void TFileStream::Close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  // file_ is cleared before the checks, so a Close that throws still leaves the stream closed.
  // Errors from earlier buffered writes show through ferror.
  const bool ok = std::fflush(f) == 0 && !std::ferror(f);
  if (std::fclose(f) != 0 || !ok) throw EStreamError("Stream write error");
}

std::vector<std::uint8_t> ReadRemaining(TStream& stream) {
  std::vector<std::uint8_t> bytes(static_cast<size_t>(stream.Remaining()));
  // Read may return fewer bytes than Remaining promised; resize trims the vector to what arrived.
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  return bytes;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  TFileStream f(path, TFileStream::OpenRead);
  const int64_t size = f.Size();
  // A negative size becomes an empty result. ReadExact throws when the file holds fewer bytes than
  // measured.
  std::vector<std::uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(0, size)));
  if (!bytes.empty() && !f.ReadExact(bytes.data(), bytes.size())) throw EStreamError("Cannot read \"" + path + "\"");
  return bytes;
}

}  // namespace lumora
