#pragma once
// The four attributes the attribute dialog shows, as this platform has them: hidden is a
// name starting with "."; read-only is a file the user may not write; system is anything
// that is neither a regular file nor a folder (FIFO, socket, device, broken link); archive
// has no counterpart and is always off. Only read-only can be changed.
#include <ctime>
#include <string>

namespace lumora::fileops {

inline constexpr int kAttrReadOnly = 1;
inline constexpr int kAttrHidden = 2;
inline constexpr int kAttrSystem = 4;
inline constexpr int kAttrArchive = 32;

struct TFileAttributes {
  bool exists = false;
  int bits = 0;            // kAttr* flags
  std::time_t modified = 0;
};

TFileAttributes ReadAttributes(const std::string& path);

// Sets or clears read-only: setting clears every write bit, clearing gives the owner
// write permission back. Returns 0 or the errno of the refusal. Leaves the mode alone
// when it already says what is asked.
int SetReadOnly(const std::string& path, bool readOnly);

}  // namespace lumora::fileops
