#pragma once
// Editing the user's "mimeapps.list" (the freedesktop MIME applications file) line by
// line: only the entries for the given types change, and every other line (comments,
// other groups, other types, the order, blank lines) stays as it was. MIME types hold
// "/", so no generic settings reader may touch this file.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::mimeapps {

// The largest file that is edited; a larger one is left alone.
inline constexpr std::size_t kMaxMimeAppsBytes = 1u << 20;

inline constexpr std::string_view kDefaultApplications = "Default Applications";
inline constexpr std::string_view kAddedAssociations = "Added Associations";
inline constexpr std::string_view kRemovedAssociations = "Removed Associations";

// Makes `desktopId` the first choice for each type: first in "[Default Applications]"
// and in "[Added Associations]" (the others there follow it), and no longer listed in
// "[Removed Associations]". Groups and entries that are missing are added. Doing it
// twice gives the same text.
std::string SetDefaults(std::string_view text, const std::vector<std::string>& types, std::string_view desktopId);

// The desktop ids listed for `type` in the first entry for it in `group`, in order;
// empty when there is none.
std::vector<std::string> ListedFor(std::string_view text, std::string_view group, std::string_view type);

}  // namespace lumora::mimeapps
