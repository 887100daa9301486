#pragma once
// Many files converted with the same options: `lumora-cli convert IN... --out-dir DIR` and
// the files dropped together on the converter. Each file is loaded, passed through the
// caller's steps and the conversion, and written under a name that was free: nothing is
// ever overwritten, an input least of all. Files run on `jobs` threads; one file's
// failure does not stop the others.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "convert/convert_file.h"

namespace lumora::convert {

struct TBatchItem {
  std::string source;
  std::string target;
};

// DIR/NAME.EXT for each input (the input's name with its extension replaced).
std::vector<TBatchItem> ItemsIntoFolder(const std::vector<std::string>& sources, const std::string& folder,
                                        const std::string& extension);

struct TBatchOptions {
  TFormatConversion conversion;
  // Each picture resized to the largest size inside this box, its proportions kept
  // (0 x 0: the conversion's own size rule).
  int fitWidth = 0, fitHeight = 0;
  bool upright = true;
  // The source's EXIF, XMP and profile written with each converted picture.
  TMetadataKept metadata = TMetadataKept::All;
  int jobs = 1;
  // Runs on each loaded picture before the conversion (may replace it); may run on
  // several threads at once.
  std::function<void(std::unique_ptr<TPixelGraphic>&)> steps;
  const std::atomic<bool>* stop = nullptr;  // files not begun when it is set are not converted
  std::atomic<int>* done = nullptr;         // files finished (converted or failed)
};

// What became of each item, in the items' order: "" when converted, else the reason.
struct TBatchResult {
  std::vector<std::string> failures;
  int converted = 0;
  int stopped = 0;  // items left when Stop came ("Stopped" in failures)
};
inline constexpr const char* kBatchStopped = "Stopped";

TBatchResult ConvertBatch(const std::vector<TBatchItem>& items, const TBatchOptions& options);

}  // namespace lumora::convert
