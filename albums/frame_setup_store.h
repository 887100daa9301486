#pragma once
// Frame Setup's values in the settings store (the program's settings key): each under
// its name as decimal text, written in the table's order (albums/frame_setup.h).
#include <optional>

#include "albums/frame_setup.h"

namespace lumora::platform {
class TSettingsStore;
}

namespace lumora::albums {

// The stored setup over `current`; nothing when a stored value could not be read (then
// the caller keeps what it had and says "Error reading register values ...").
std::optional<TFrameSetup> ReadFrameSetup(platform::TSettingsStore& store, const TFrameSetup& current);
// Stores every value; false when one could not be made permanent.
bool WriteFrameSetup(platform::TSettingsStore& store, const TFrameSetup& setup);

}  // namespace lumora::albums
