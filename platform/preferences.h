#pragma once
// Switches of the Preferences dialog, each a value of the settings store ("1" on, "0"
// off). A check box binds to one with Read() for its state and Write() when applied;
// the windows read it where they act on it, so a change counts from the next picture.
#include <QString>
#include <cstdint>
#include <vector>

namespace lumora::platform {

class TSwitchSetting {
 public:
  constexpr TSwitchSetting(const char* name, bool defaultOn) : name_(name), defaultOn_(defaultOn) {}
  QString Name() const { return QString::fromLatin1(name_); }
  bool DefaultOn() const { return defaultOn_; }
  // A stored text other than "1" or "0" reads as the default.
  bool Read() const;
  // False when the store could not keep it.
  bool Write(bool on) const;

 private:
  const char* name_;
  bool defaultOn_;
};

// Pictures are shown as the camera held them (the EXIF orientation of JPEG and TIFF
// files applied); off shows the stored pixels. On by default.
inline constexpr TSwitchSetting kShowPicturesUpright{"Show Upright", true};

// File names in the lists sort as people count: "img2.jpg" before "img10.jpg". Off gives
// the plain order of the upper-cased names. On by default.
inline constexpr TSwitchSetting kNaturalNameOrder{"Natural Order", true};

// kShowPicturesUpright.Read(): what the viewer, slide show, file dialogs, editor,
// printing, properties and every later picture window pass to the upright load.
bool ShowPicturesUpright();

// Pictures with a colour profile are converted to sRGB when they load, and the viewer's
// display copies to the monitor's profile where the display publishes one; off shows
// the stored pixels. On by default.
inline constexpr TSwitchSetting kColorManagement{"Color Management", true};

// Hands kColorManagement to the image library's settings (every load reads it there);
// the programs call it at start and the Preferences dialog after storing the switch.
void ApplyColorManagement();

// The monitor profile the viewer converts its display copies to: empty with colour
// management off, on another display than X or where none is published.
std::vector<std::uint8_t> DisplayProfile();

}  // namespace lumora::platform
