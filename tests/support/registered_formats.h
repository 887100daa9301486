#pragma once
// The registry's reader or writer for an extension, as tests, fuzzers and benchmarks
// look them up (header-only: fuzzers and benchmarks link no test support library).
#include <stdexcept>
#include <string>
#include <string_view>

#include "imaging/core/registry.h"

namespace lumora::test {

// nullptr when no reader has that extension (lower case, no dot).
inline TFileFormatReader* FindRegisteredReader(std::string_view extension) {
  for (const auto& r : FileFormatReaders())
    if (r->Extension == extension) return r.get();
  return nullptr;
}

// Raises std::runtime_error when no reader or writer has that extension.
inline TFileFormatReader& ReaderFor(std::string_view extension) {
  if (TFileFormatReader* reader = FindRegisteredReader(extension)) return *reader;
  throw std::runtime_error("no reader " + std::string(extension));
}

inline TFileFormatWriter& WriterFor(std::string_view extension) {
  for (const auto& w : FileFormatWriters())
    if (w->Extension == extension) return *w;
  throw std::runtime_error("no writer " + std::string(extension));
}

}  // namespace lumora::test
