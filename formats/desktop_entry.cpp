/*
 * Builds the text of a freedesktop .desktop entry that launches a program on a file.
 * DesktopEntryText writes fixed keys plus the entry's own fields, each passed through EscapeValue.
 * The Exec value is first quoted by QuoteExecArgument and then escaped again as a value, as the
 * desktop entry format requires for Exec.
 */
#include "formats/desktop_entry.h"

namespace lumora::desktop_entry {

std::string QuoteExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    // Inside double quotes these four characters need a backslash, and % is doubled so it is not
    // taken as a field code; a$b%c becomes "a\$b%%c".
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string EscapeValue(std::string_view value) {
  std::string escaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\') escaped += "\\\\";
    else if (c == '\n') escaped += "\\n";
    else if (c == '\r') escaped += "\\r";
    else if (c == '\t') escaped += "\\t";
    else if (c == ' ' && i == 0) escaped += "\\s";
    else escaped += c;
  }
  return escaped;
}

// The %f field code lets the launcher pass a single file path.
std::string ExecLine(std::string_view program) { return QuoteExecArgument(program) + " %f"; }

std::string DesktopEntryText(const TDesktopEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeValue(entry.Name) + "\n";
  if (!entry.GenericName.empty()) text += "GenericName=" + EscapeValue(entry.GenericName) + "\n";
  if (!entry.Comment.empty()) text += "Comment=" + EscapeValue(entry.Comment) + "\n";
  text += "Exec=" + EscapeValue(ExecLine(entry.Program)) + "\n";
  text += "TryExec=" + EscapeValue(entry.Program) + "\n";
  if (!entry.Icon.empty()) text += "Icon=" + EscapeValue(entry.Icon) + "\n";
  text += "Terminal=false\nCategories=Graphics;Viewer;\n";
  text += "MimeType=";
  // Each type is followed by ';', the list form this key uses.
  for (const std::string& type : entry.MimeTypes) text += EscapeValue(type) + ";";
  text += "\n";
  return text;
}

}  // namespace lumora::desktop_entry
