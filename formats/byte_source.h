#pragma once
// Random access to the bytes of a file or of a buffer, for readers that follow offsets
// (the EXIF reader): every read says how many bytes it got, so nothing is read past the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumora {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Copies up to out.size() bytes from `position` on; returns how many it copied (fewer
  // at the end of the data or after a read error).
  virtual std::size_t ReadAt(std::uint64_t position, std::span<std::uint8_t> out) const = 0;
};

class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t position, std::span<std::uint8_t> out) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// A file opened for reading. Reads go through one cached window, so a reader that walks
// small structures costs few system calls.
class TFileSource final : public TByteSource {
 public:
  // Opens the file; on failure IsOpen() is false and Error() holds the system's message.
  explicit TFileSource(const std::string& path);
  ~TFileSource() override;
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t position, std::span<std::uint8_t> out) const override;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string error_;
  mutable std::vector<std::uint8_t> window_;
  mutable std::uint64_t windowStart_ = 0;
};

}  // namespace lumora
