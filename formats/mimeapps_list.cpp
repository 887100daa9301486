/*
 * Edits and reads lists of desktop ids in mimeapps.list text, keeping every line it does not
 * change byte for byte. The text is split into TLine records that keep CRs and whether the last
 * line had a newline. EditEntry then rewrites, removes or adds the entries of one key in one
 * group, and JoinLines puts the lines back together. SetDefaults applies three such edits per type
 * so that desktopId heads the default and added lists and leaves the removed list; ListedFor only
 * reads.
 */
#include "formats/mimeapps_list.h"

#include <algorithm>
#include <functional>

namespace lumora::mimeapps {
namespace {

// One line of the file without its LF; a CR before the LF stays in `text`.
struct TLine {
  // False only for a final line that had no LF, so that JoinLines adds none.
  std::string text;
  bool endsWithNewline = true;
};

// A CR counts as blank, so CRLF lines trim like LF lines.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// "a\nb" gives {"a", true} and {"b", false}; "a\n" gives only {"a", true}; empty text gives no
// lines.
std::vector<TLine> SplitLines(std::string_view text) {
  std::vector<TLine> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back({std::string(text.substr(0, end)), end != std::string_view::npos});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string JoinLines(const std::vector<TLine>& lines) {
  std::string text;
  for (const TLine& line : lines) {
    text += line.text;
    if (line.endsWithNewline) text += '\n';
  }
  return text;
}

// The group a header line opens, or nothing for another line.
std::optional<std::string_view> GroupOf(std::string_view line) {
  line = Trim(line);
  // Callers compare the name with ==, so groups match case-sensitively and with any inner blanks.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return line.substr(1, line.size() - 2);
}

bool IsComment(std::string_view line) {
  line = Trim(line);
  // Blank lines count as comments.
  return line.empty() || line.front() == '#';
}

// The key of an entry line, or nothing.
std::optional<std::string_view> KeyOf(std::string_view line) {
  // Headers and comments are not entries, and the key is trimmed but keeps its case.
  if (IsComment(line) || GroupOf(line)) return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, equals));
}

// "a.desktop;;b.desktop;" gives {"a.desktop", "b.desktop"}: items are trimmed and empty ones
// dropped.
std::vector<std::string> SplitList(std::string_view value) {
  std::vector<std::string> items;
  while (!value.empty()) {
    const std::size_t end = value.find(';');
    const std::string_view item = Trim(value.substr(0, end));
    if (!item.empty()) items.emplace_back(item);
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 1);
  }
  return items;
}

std::string JoinList(const std::vector<std::string>& items) {
  std::string value;
  // Every item is followed by ';', the last one included.
  for (const std::string& item : items) value += item + ";";
  return value;
}

using TListEdit = std::function<std::vector<std::string>(std::vector<std::string>)>;

// Applies `edit` to every entry for `type` in every `group` section; adds the entry (and
// the group) when there is none and the edit gives a non-empty list; removes an entry
// whose list becomes empty.
void EditEntry(std::vector<TLine>& lines, std::string_view group, std::string_view type, const TListEdit& edit) {
  bool inGroup = false;
  bool found = false;
  std::optional<std::size_t> insertAfter;  // the last entry or header of the first section
  bool firstSectionDone = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = GroupOf(lines[i].text)) {
      // Once a header follows the group's first section, later sections of the same group are
      // still edited but no longer move insertAfter.
      if (inGroup) firstSectionDone = true;
      inGroup = *name == group;
      if (inGroup && !insertAfter) insertAfter = i;
      continue;
    }
    if (!inGroup) continue;
    const auto key = KeyOf(lines[i].text);
    if (!key) continue;
    // insertAfter tracks the last entry line of the first section, so that a new entry lands after
    // it.
    if (!firstSectionDone) insertAfter = i;
    if (!EqualIgnoringCase(*key, type)) continue;
    found = true;
    std::string_view text = lines[i].text;
    // A CR before the LF is restored after the rewritten value.
    const bool carriageReturn = !text.empty() && text.back() == '\r';
    // KeyOf found an '=', so find cannot return npos here.
    const std::vector<std::string> items = edit(SplitList(text.substr(text.find('=') + 1)));
    if (items.empty()) {
      // Erasing moves the next line to index i, and --i makes the loop visit it.
      lines.erase(lines.begin() + std::ptrdiff_t(i));
      --i;
      continue;
    }
    // The key keeps the spelling it has in the file.
    lines[i].text = std::string(*key) + "=" + JoinList(items) + (carriageReturn ? "\r" : "");
  }
  // insertAfter is used only when nothing matched, so the erasures above cannot leave it pointing
  // at a shifted line.
  if (found) return;
  const std::vector<std::string> items = edit({});
  if (items.empty()) return;
  const TLine entry{std::string(type) + "=" + JoinList(items)};
  if (insertAfter) {
    lines[*insertAfter].endsWithNewline = true;  // a last line without its end gets one
    lines.insert(lines.begin() + std::ptrdiff_t(*insertAfter) + 1, entry);
    return;
  }
  if (!lines.empty()) {
    lines.back().endsWithNewline = true;
    // Adds a blank line before the new group unless the last line is already blank.
    if (!Trim(lines.back().text).empty()) lines.push_back({""});
  }
  // Empty text gets only the header and the entry.
  lines.push_back({"[" + std::string(group) + "]"});
  lines.push_back(entry);
}

std::vector<std::string> Without(std::vector<std::string> items, std::string_view id) {
  // Removes every exact, case-sensitive copy of id.
  items.erase(std::remove(items.begin(), items.end(), id), items.end());
  return items;
}

}  // namespace

std::string SetDefaults(std::string_view text, const std::vector<std::string>& types, std::string_view desktopId) {
  std::vector<TLine> lines = SplitLines(text);
  // For example, ["b", "a"] with desktopId "a" becomes ["a", "b"], and a missing entry gives ["a"]
  // and is added.
  const TListEdit first = [&](std::vector<std::string> items) {
    items = Without(std::move(items), desktopId);
    items.insert(items.begin(), std::string(desktopId));
    return items;
  };
  // This edit never creates an entry, and an entry that lists only desktopId is removed.
  const TListEdit removed = [&](std::vector<std::string> items) { return Without(std::move(items), desktopId); };
  for (const std::string& type : types) {
    EditEntry(lines, kDefaultApplications, type, first);
    EditEntry(lines, kAddedAssociations, type, first);
    EditEntry(lines, kRemovedAssociations, type, removed);
  }
  return JoinLines(lines);
}

std::vector<std::string> ListedFor(std::string_view text, std::string_view group, std::string_view type) {
  bool inGroup = false;
  for (const TLine& line : SplitLines(text)) {
    if (const auto name = GroupOf(line.text)) {
      inGroup = *name == group;
      continue;
    }
    const auto key = KeyOf(line.text);
    // Only the first matching entry across the group's sections is read, and the result is empty
    // when there is none.
    if (inGroup && key && EqualIgnoringCase(*key, type))
      return SplitList(std::string_view(line.text).substr(line.text.find('=') + 1));
  }
  return {};
}

}  // namespace lumora::mimeapps
