/*
 * Implements the two byte sources: a span in memory, and a file read through a 64 KiB window
 * cached in the object. TFileSource's constructor opens and checks the file once and records its
 * size or the error. Its ReadAt then serves each request from the window, refilling it at the
 * requested position whenever that position falls outside it. Both ReadAt methods stop at Size()
 * and return how many bytes they copied.
 */
#include "formats/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumora {
namespace {

constexpr std::size_t kWindowBytes = 64 * 1024;

}  // namespace

std::size_t TMemorySource::ReadAt(std::uint64_t position, std::span<std::uint8_t> out) const {
  if (position >= bytes_.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(out.size(), bytes_.size() - position);
  if (n == 0) return 0;  // an empty span may carry a null pointer, which memcpy refuses
  std::memcpy(out.data(), bytes_.data() + position, n);
  return n;
}

TFileSource::TFileSource(const std::string& path) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; it is refused below.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error_ = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    // A FIFO or a device would block or never end.
    error_ = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
  } else {
    size_ = static_cast<std::uint64_t>(st.st_size);
    return;
  }
  ::close(fd_);
  fd_ = -1;
}

TFileSource::~TFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileSource::ReadAt(std::uint64_t position, std::span<std::uint8_t> out) const {
  // The size comes from fstat at open, so bytes the file gains later are never read.
  if (fd_ < 0 || position >= size_) return 0;
  std::size_t done = 0;
  while (done < out.size() && position + done < size_) {
    const std::uint64_t at = position + done;
    // A refill starts at the requested position, so a forward walk reuses the window until it
    // passes the window's end.
    if (window_.empty() || at < windowStart_ || at >= windowStart_ + window_.size()) {
      window_.resize(kWindowBytes);
      std::size_t got = 0;
      // pread may return fewer bytes than asked, so the loop reads until the window is full, the
      // file ends (0), or an error other than EINTR occurs.
      while (got < kWindowBytes) {
        const ssize_t n = ::pread(fd_, window_.data() + got, kWindowBytes - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      window_.resize(got);
      windowStart_ = at;
      // Nothing could be read at this position, so the copy stops with what is done so far.
      if (got == 0) break;
    }
    const std::size_t offset = static_cast<std::size_t>(at - windowStart_);
    const std::size_t n = std::min(out.size() - done, window_.size() - offset);
    std::memcpy(out.data() + done, window_.data() + offset, n);
    done += n;
  }
  return done;
}

}  // namespace lumora
