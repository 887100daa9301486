// Options of `lumora-cli convert` for the WebP and AVIF writers.
#include <charconv>

#include "app/cli/cli_options.h"

namespace lumora::cli {
namespace {

// Reads the option's name before OptionValue is called, then requires the whole value to be a
// decimal int from low to high inclusive. Otherwise the usage error names the option and its
// range, for example "--speed needs a number from 0 to 10, not 11".
int NumberOption(const std::vector<std::string>& args, size_t& i, int low, int high) {
  const std::string& option = args[i];
  const std::string& value = OptionValue(args, i);
  int number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end != value.data() + value.size() || number < low || number > high)
    throw TUsageError{option + " needs a number from " + std::to_string(low) + " to " + std::to_string(high) +
                      ", not " + value};
  return number;
}

}  // namespace

bool ParseWebPAvifOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options) {
  const std::string& a = args[i];
  TCodecSettings& s = options.settings;
  if (a == "--quality") {
    // One --quality sets WebP and AVIF quality alike, and the last one given wins.
    s.WEBPQuality = s.AVIFQuality = NumberOption(args, i, 0, 100);
  } else if (a == "--lossless") {
    s.WEBPLossless = true;
  } else if (a == "--speed") {
    s.AVIFSpeed = NumberOption(args, i, 0, 10);
  } else {
    return false;
  }
  return true;
}

}  // namespace lumora::cli
