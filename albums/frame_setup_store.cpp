/*
 * Adapts the Qt-free Frame Setup model to the settings store by converting names and texts between
 * std::string and QString.
 */
#include "albums/frame_setup_store.h"

#include "platform/settings.h"

namespace lumora::albums {

std::optional<TFrameSetup> ReadFrameSetup(platform::TSettingsStore& store, const TFrameSetup& current) {
  return ReadStoredFrameSetup(current, [&store](std::string_view name) -> std::optional<std::string> {
    const auto text = store.Read(QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (!text) return std::nullopt;
    return text->toStdString();
  });
}

bool WriteFrameSetup(platform::TSettingsStore& store, const TFrameSetup& setup) {
  bool stored = true;
  for (const auto& [name, text] : StoredValuesOf(setup))
    stored = store.Write(QString::fromStdString(name), QString::fromStdString(text)) && stored;
  return stored;
}

}  // namespace lumora::albums
