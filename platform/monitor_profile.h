#pragma once
// The monitor's colour profile as an X display publishes it: the _ICC_PROFILE property
// of the root window, which colord and calibration tools set (the first screen's).
#include <cstdint>
#include <vector>

namespace lumora::platform {

// The profile's bytes; empty on another display than X or where none is set. Read once;
// a changed profile counts from the next start.
std::vector<std::uint8_t> MonitorProfile();

}  // namespace lumora::platform
