#pragma once
// The per-user desktop entry that makes the program a handler of picture types, written
// by the rules of the freedesktop desktop entry format.
#include <string>
#include <string_view>
#include <vector>

namespace lumora::desktop_entry {

struct TDesktopEntry {
  std::string Name;
  std::string GenericName;
  std::string Comment;
  std::string Program;  // the program's absolute path
  std::string Icon;
  std::vector<std::string> MimeTypes;
};

// One argument of an Exec line: in double quotes, with '"', '`', '$' and '\' escaped by
// a backslash and '%' doubled (a lone '%' would be a field code).
std::string QuoteExecArgument(std::string_view argument);
// A value of the string type: '\' doubled, line breaks, tabs and a leading space escaped.
std::string EscapeValue(std::string_view value);
// The Exec value: the quoted program, then the field code %f (one local file).
std::string ExecLine(std::string_view program);
// The whole file, "[Desktop Entry]" first, each line ended by LF.
std::string DesktopEntryText(const TDesktopEntry& entry);

}  // namespace lumora::desktop_entry
