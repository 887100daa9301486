/*
 * Reads and writes TIniDocument text and holds its sections in memory. Parse walks the text line
 * by line, unescapes section names, entry names and values, and stores each pair through Set. As a
 * result, a repeated name in a section keeps the last value under the first spelling seen.
 * Serialize writes the sections back through Escape, which protects the bytes Parse would
 * otherwise trim, split on, or read as a comment or header. Get, Set and Remove all look up
 * through FindSection and SameName, which compare ASCII letters without regard to case.
 */
#include "formats/ini_file.h"

#include <algorithm>

namespace lumora {
namespace {

// Only ASCII letters are folded, and other bytes pass through unchanged, so bytes of non-ASCII
// names match only byte for byte.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Lengths are compared first, then the bytes through AsciiLower: "Key" and "kEY" match.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Only space and tab count as blanks here; Parse removes a CR separately before trimming.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Returns -1 for any non-hex character, which lets Unescape keep a malformed \x escape as literal
// text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes Escape(); a backslash that starts no known escape stays as it is.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash as the very last byte has nothing after it and is copied as it is.
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const char next = s[i + 1];
    if (next == '\\') { out += '\\'; ++i; }
    else if (next == 'n') { out += '\n'; ++i; }
    else if (next == 'r') { out += '\r'; ++i; }
    else if (next == 't') { out += '\t'; ++i; }
    else if (next == 'x' && i + 3 < s.size() && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
      out += char(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
      i += 3;
    } else {
      // Only the backslash is emitted and i is not advanced, so the next iteration copies the
      // following character; "\q" stays "\q".
      out += '\\';
    }
  }
  return out;
}

// Always two uppercase hex digits, so 0x1F becomes "\x1F", the two-digit form Unescape reads.
void AppendHex(std::string& out, unsigned char c) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 15];
}

enum class Field { Name, Value, Section };

// Escapes what the parser would otherwise read differently: control bytes, the
// backslash, blanks at either end (trimmed for names, kept for values but escaped so
// editors do not lose them), '=' in names, ']' in section names, and a leading comment
// or header character (and a first byte that could pass for a byte-order mark).
std::string Escape(std::string_view s, Field field) {
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // True for the first and the last byte, and for the only byte of a one-byte string.
    const bool atEdge = i == 0 || i + 1 == s.size();
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) AppendHex(out, c);
    else if (c == ' ' && atEdge) AppendHex(out, c);
    else if (field == Field::Name && (c == '=' || (i == 0 && (c == ';' || c == '#' || c == '[' || c == 0xEF)))) AppendHex(out, c);
    else if (field == Field::Section && c == ']') AppendHex(out, c);
    else out += char(c);
  }
  return out;
}

}  // namespace

TIniDocument TIniDocument::Parse(std::string_view text) {
  TIniDocument doc;
  // Text over kMaxIniFileBytes yields an empty document, not a truncated one.
  if (text.size() > kMaxIniFileBytes) return doc;
  // A UTF-8 byte-order mark is dropped only at the very start of the text.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string section;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // After the last line pos becomes text.size() + 1, which ends the loop.
    pos = end + 1;
    // Drops the CR of a CRLF ending; any other trailing blanks stay in the value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      // A header without ']' is skipped and the current section stays as it was. Anything after
      // the first ']' is ignored, and an escaped ']' (written as \x5D) is not found here.
      const size_t close = trimmed.find(']');
      if (close != std::string_view::npos) section = Unescape(trimmed.substr(1, close - 1));
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // The name is trimmed before it is unescaped, so blanks written as \x20 survive at its ends.
    const std::string name = Unescape(Trim(line.substr(0, equals)));
    if (name.empty()) continue;
    // Only leading blanks are dropped from the value; trailing blanks and every '=' after the
    // first are kept.
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    // Through Set, a duplicate name replaces the earlier value, and a repeated header adds to the
    // existing section.
    doc.Set(section, name, Unescape(value));
  }
  return doc;
}

std::string TIniDocument::Serialize() const {
  std::string out;
  bool first = true;
  for (const TSection& section : sections_) {
    // Sections without entries, such as one emptied by Remove, are not written, header included.
    if (section.entries.empty()) continue;
    if (!section.name.empty()) {
      // A blank line separates each header from the section before it.
      if (!first) out += '\n';
      out += '[' + Escape(section.name, Field::Section) + "]\n";
    } else if (!first) {
      // Entries without a section must come first to read back as such.
      continue;
    }
    first = false;
    for (const TEntry& entry : section.entries)
      out += Escape(entry.name, Field::Name) + '=' + Escape(entry.value, Field::Value) + '\n';
  }
  return out;
}

TIniDocument::TSection* TIniDocument::FindSection(std::string_view name) {
  // Linear scan that returns the first section whose name matches regardless of ASCII case.
  for (TSection& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

const TIniDocument::TSection* TIniDocument::FindSection(std::string_view name) const {
  for (const TSection& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

std::optional<std::string> TIniDocument::Get(std::string_view section, std::string_view name) const {
  if (const TSection* s = FindSection(section))
    for (const TEntry& e : s->entries)
      if (SameName(e.name, name)) return e.value;
  return std::nullopt;
}

void TIniDocument::Set(std::string_view section, std::string_view name, std::string_view value) {
  TSection* s = FindSection(section);
  if (!s) {
    TSection fresh{std::string(section), {}};
    // The unnamed section always stays in front so that it serialises without a header.
    if (section.empty()) {
      // Inserting at the front shifts the other sections, so s is taken from the vector only after
      // the insertion.
      sections_.insert(sections_.begin(), std::move(fresh));
      s = &sections_.front();
    } else {
      sections_.push_back(std::move(fresh));
      s = &sections_.back();
    }
  }
  // An existing name keeps its original spelling; only its value changes.
  for (TEntry& e : s->entries)
    if (SameName(e.name, name)) {
      e.value = std::string(value);
      return;
    }
  // New names go to the end, so entries serialise in the order they were first set.
  s->entries.push_back({std::string(name), std::string(value)});
}

bool TIniDocument::Remove(std::string_view section, std::string_view name) {
  TSection* s = FindSection(section);
  if (!s) return false;
  // Removes only the first match, since Set never stores two matching names in one section.
  auto it = std::find_if(s->entries.begin(), s->entries.end(), [&](const TEntry& e) { return SameName(e.name, name); });
  if (it == s->entries.end()) return false;
  s->entries.erase(it);
  return true;
}

bool TIniDocument::operator==(const TIniDocument& other) const {
  // Equal when every non-empty section holds the same entries in the same order.
  auto nonEmpty = [](const TIniDocument& d) {
    std::vector<const TSection*> v;
    for (const TSection& s : d.sections_)
      if (!s.entries.empty()) v.push_back(&s);
    return v;
  };
  const auto a = nonEmpty(*this), b = nonEmpty(other);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Unlike lookups, names are compared byte for byte here, so sections or entries that differ
    // only in letter case make two documents unequal.
    if (a[i]->name != b[i]->name || a[i]->entries.size() != b[i]->entries.size()) return false;
    for (size_t j = 0; j < a[i]->entries.size(); ++j)
      if (a[i]->entries[j].name != b[i]->entries[j].name || a[i]->entries[j].value != b[i]->entries[j].value)
        return false;
  }
  return true;
}

}  // namespace lumora
