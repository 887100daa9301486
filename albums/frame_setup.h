#pragma once
// Frame Setup: how album pages are laid out and captioned. One model serves the album
// maker, its dialog, the album files and the web gallery: the stored settings seed it at
// start-up and on New, opening an album sets its layout, the dialog edits it and stores
// it when it closes. Qt-free; the settings store reads and writes it through the
// name/text pairs below (albums/frame_setup_store.*).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora::albums {

enum class TCaptionOption { None, FileName, Caption, DateTime, FileNameDateTime, Custom };
enum class TCaptionPlacement { UnderImage, EmbeddedInImage };
enum class TEmbeddedPosition { TopLeft, BottomLeft, TopCenter, BottomCenter, TopRight, BottomRight };
enum class TBorderEffect { None, DropShadow, SoftRectangle, SoftEllipse, WhiteBorder, Bevel };
enum class TResizeQuality { Good, Better, Best };

inline constexpr int kMinCells = 1, kMaxCells = 6;  // rows and columns
inline constexpr int kMinFrameBorder = 10, kMaxFrameBorder = 500, kFrameBorderStep = 10;

struct TFrameSetup {
  int Columns = 2;
  int Rows = 3;
  int Border = 100;  // space around each picture, in printer pixels
  bool PrintFrames = false;
  TCaptionOption CaptionOption = TCaptionOption::None;
  TCaptionPlacement Placement = TCaptionPlacement::UnderImage;
  TEmbeddedPosition EmbeddedPosition = TEmbeddedPosition::BottomCenter;
  bool TransparentBackground = false;
  std::int32_t CaptionColor = 0;  // 0x00BBGGRR
  TBorderEffect BorderEffect = TBorderEffect::None;
  TResizeQuality Quality = TResizeQuality::Better;
  std::string CustomCaption;  // the "Custom" caption's text; lasts for the run, never stored

  int ImagesPerSheet() const { return Columns * Rows; }
  bool operator==(const TFrameSetup&) const = default;
};

// The coupling of caption and border. A change of the caption option or the placement,
// by the user or by the program, applies in this order:
//   either: a caption under the picture needs a border of at least 100;
//   caption option None: a border above 20 becomes 20;
//   placement embedded: a border above 10 becomes 10.
// Setting the value the model already has is no change.
void ChangeCaptionOption(TFrameSetup& setup, TCaptionOption option);
void ChangeCaptionPlacement(TFrameSetup& setup, TCaptionPlacement placement);
// The embedded position means something only while captions are embedded.
inline bool EmbeddedPositionEnabled(const TFrameSetup& setup) {
  return setup.Placement == TCaptionPlacement::EmbeddedInImage;
}

// The contact sheet preset: six by six, border 100, file names under the pictures (the
// rules fire as for any change).
void ApplyContactSheet(TFrameSetup& setup);

// ---- Stored values ----
// Each value under its name as decimal text, in the order they are written.
struct TStoredFrameValue {
  std::string_view Name;
  int Default;
  int Min, Max;
  bool Flag = false;  // "1" is on, any other text off
};
inline constexpr TStoredFrameValue kStoredFrameValues[] = {
    {"PACols", 2, kMinCells, kMaxCells},
    {"PARows", 3, kMinCells, kMaxCells},
    {"PABorder", 100, kMinFrameBorder, kMaxFrameBorder},
    {"PACaption", 0, 0, 5},
    {"PAQuality", 1, 0, 2},
    {"BorderEffect", 0, 0, 5},
    {"PAFrames", 0, 0, 1, true},
    {"CaptionPlacement", 0, 0, 1},
    {"TransparentBackground", 0, 0, 1, true},
    {"CaptionColor", 0, INT32_MIN, INT32_MAX},
    {"EmbeddedPosition", 3, 0, 5},
};

// The name/text pairs to store, in the table's order.
std::vector<std::pair<std::string, std::string>> StoredValuesOf(const TFrameSetup& setup);

// The setup the stored values give over `current` (whose custom caption is kept): a
// missing value takes its default; a value that is no number or lies outside its range
// makes the whole reading fail (nothing, and `current` stays as it is). Values are
// restored as they were stored: the coupling rules do not fire.
using TStoredLookup = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<TFrameSetup> ReadStoredFrameSetup(const TFrameSetup& current, const TStoredLookup& lookup);

}  // namespace lumora::albums
