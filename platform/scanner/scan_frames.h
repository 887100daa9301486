#pragma once
// Reads one picture from a scan source into a TPixelGraphic: 1-bit lineart, 8-bit grey
// with a grey palette, 24-bit colour; 16-bit samples reduced to 8; three-pass colour
// planes merged. The source's sizes are untrusted and bounded before any allocation.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/scanner/scan_source.h"

namespace lumora {

class TPixelGraphic;

struct TAcquireControl {
  // Bytes read so far and expected in all (0 when the size is unknown); true stops the scan.
  std::function<bool(std::int64_t done, std::int64_t total)> Progress;
  // Set from another thread to stop between reads.
  const std::atomic<bool>* Stop = nullptr;
};

struct TAcquireResult {
  TScanStatus Status = TScanStatus::Good;
  std::string Message;  // "" on success
  bool Ok() const { return Status == TScanStatus::Good; }
};

// Runs one scan. `image` changes only on success; the session is always ended with Cancel.
TAcquireResult AcquireImage(TScanSource& source, TPixelGraphic& image, const TAcquireControl& control = {});

}  // namespace lumora
