/*
 * Implements the Frame Setup model's caption and border coupling and its conversion to and from
 * stored name/text pairs. ChangeCaptionOption and ChangeCaptionPlacement share CaptionNeedsRoom
 * and then apply their own cap. ApplyContactSheet goes through both, so the preset obeys the same
 * rules as a user's change. ValuesOf and kStoredFrameValues must list the values in the same
 * order, because StoredValuesOf pairs them by index and ReadStoredFrameSetup unpacks them by fixed
 * position.
 */
#include "albums/frame_setup.h"

#include <charconv>

namespace lumora::albums {
namespace {

// Raises the border only for a caption shown under the picture. For example, FileName under the
// image with border 40 becomes 100, while an embedded caption or None leaves the border unchanged.
void CaptionNeedsRoom(TFrameSetup& setup) {
  if (setup.CaptionOption != TCaptionOption::None && setup.Border < 100 &&
      setup.Placement == TCaptionPlacement::UnderImage)
    setup.Border = 100;
}

// Accepts decimal text with surrounding spaces or tabs and at most one leading plus. " +42\t"
// gives 42, while "", "+", "++1", "4x" and numbers beyond int all give nothing, because from_chars
// fails or stops early.
std::optional<int> StoredNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The setup's values in the table's order.
std::vector<int> ValuesOf(const TFrameSetup& s) {
  // Must stay row for row in the order of kStoredFrameValues, since names are paired with these
  // values by position.
  return {s.Columns,
          s.Rows,
          s.Border,
          int(s.CaptionOption),
          int(s.Quality),
          int(s.BorderEffect),
          s.PrintFrames ? 1 : 0,
          int(s.Placement),
          s.TransparentBackground ? 1 : 0,
          s.CaptionColor,
          int(s.EmbeddedPosition)};
}

}  // namespace

// Room comes before the cap. Going from FileName to None under the image with border 100 leaves
// CaptionNeedsRoom idle, and the border then drops to 20. Going back to FileName raises 20 to 100.
void ChangeCaptionOption(TFrameSetup& setup, TCaptionOption option) {
  if (setup.CaptionOption == option) return;
  setup.CaptionOption = option;
  CaptionNeedsRoom(setup);
  if (option == TCaptionOption::None && setup.Border > 20) setup.Border = 20;
}

// Switching FileName to embedded with border 100 skips the raise and caps the border to 10.
// Switching back under the image raises 10 to 100, unless the caption is None.
void ChangeCaptionPlacement(TFrameSetup& setup, TCaptionPlacement placement) {
  if (setup.Placement == placement) return;
  setup.Placement = placement;
  CaptionNeedsRoom(setup);
  if (placement == TCaptionPlacement::EmbeddedInImage && setup.Border > 10) setup.Border = 10;
}

// Rows, columns and border are set directly. The two changes may be no-ops when the values already
// match, but under the image with border 100 neither rule lowers the border, so the preset always
// ends at 100.
void ApplyContactSheet(TFrameSetup& setup) {
  setup.Columns = 6;
  setup.Rows = 6;
  setup.Border = 100;
  ChangeCaptionOption(setup, TCaptionOption::FileName);
  ChangeCaptionPlacement(setup, TCaptionPlacement::UnderImage);
}

std::vector<std::pair<std::string, std::string>> StoredValuesOf(const TFrameSetup& setup) {
  const std::vector<int> values = ValuesOf(setup);
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i < values.size(); ++i)
    out.emplace_back(std::string(kStoredFrameValues[i].Name), std::to_string(values[i]));
  return out;
}

// Reads every name in table order and returns nothing at the first value that is out of range or
// not a number. A missing name uses its default, and a flag takes 1 only for the exact text "1",
// with no range check.
std::optional<TFrameSetup> ReadStoredFrameSetup(const TFrameSetup& current, const TStoredLookup& lookup) {
  std::vector<int> values;
  for (const TStoredFrameValue& v : kStoredFrameValues) {
    const std::optional<std::string> text = lookup(v.Name);
    if (!text) {
      values.push_back(v.Default);
    } else if (v.Flag) {
      values.push_back(*text == "1" ? 1 : 0);
    } else {
      const std::optional<int> number = StoredNumber(*text);
      if (!number || *number < v.Min || *number > v.Max) return std::nullopt;
      values.push_back(*number);
    }
  }
  // Starting from `current` keeps CustomCaption, which is not in the table. The range checks keep
  // each enum cast within its enumerators, and the coupling rules are deliberately not applied
  // here.
  TFrameSetup s = current;
  s.Columns = values[0];
  s.Rows = values[1];
  s.Border = values[2];
  s.CaptionOption = TCaptionOption(values[3]);
  s.Quality = TResizeQuality(values[4]);
  s.BorderEffect = TBorderEffect(values[5]);
  s.PrintFrames = values[6] == 1;
  s.Placement = TCaptionPlacement(values[7]);
  s.TransparentBackground = values[8] == 1;
  s.CaptionColor = values[9];
  s.EmbeddedPosition = TEmbeddedPosition(values[10]);
  return s;
}

}  // namespace lumora::albums
