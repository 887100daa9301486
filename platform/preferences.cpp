/*
 * Reads and writes the Preferences switches through the settings store, and carries the colour
 * management switch into the image library's codec settings.
 */
#include "platform/preferences.h"

#include "imaging/core/codec_settings.h"
#include "platform/monitor_profile.h"
#include "platform/settings.h"

namespace lumora::platform {

bool TSwitchSetting::Read() const {
  // Surrounding spaces are ignored: " 1 " reads as on, while "yes" or an empty value falls back to
  // the default.
  const QString text = ReadSetting(Name(), QString()).trimmed();
  if (text == QLatin1String("1")) return true;
  if (text == QLatin1String("0")) return false;
  return defaultOn_;
}

bool TSwitchSetting::Write(bool on) const {
  return WriteSetting(Name(), on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ShowPicturesUpright() { return kShowPicturesUpright.Read(); }

void ApplyColorManagement() {
  TCodecSettings settings = CodecSettings();
  settings.ColorManagement = kColorManagement.Read();
  SetCodecSettings(settings);
}

std::vector<std::uint8_t> DisplayProfile() {
  if (!CodecSettings().ColorManagement) return {};
  return MonitorProfile();
}

}  // namespace lumora::platform
