#pragma once
// Open requests: the macro text a second start of the program hands to the running one,
// `[Open("PATH")]`, the same text the shell's open command has always sent. A request is
// untrusted (any program of the user may send one), so it is bounded and only ever
// yields a path to show; nothing in it is run.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::requests {

// The largest request taken; a longer one is dropped whole.
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// `[Open("PATH")]` followed by a line feed. Nothing for a path that cannot travel as one
// macro (a line break, NUL or `")][` in it) or that makes the request too long.
std::optional<std::string> OpenRequest(std::string_view path);

// The macros of one received line: while the line holds "][", the part up to and
// including that "]" is trimmed of blanks and taken, the rest goes on; the remaining
// line is taken unchanged. A line that is exactly one open macro (starts with `[Open("`,
// ends with `")]`, no `")][` between) is taken whole, so a name holding "][" or quotes
// stays one macro.
std::vector<std::string> SplitMacros(std::string_view line);

// The macros of a whole request: its lines (LF or CR LF) split as above; blank lines
// give none. Nothing when the request is longer than kMaxRequestBytes.
std::optional<std::vector<std::string>> ParseRequest(std::string_view request);

// The path of an open macro: for `[Open("PATH")]` everything between the outer quotes
// (a name may hold quotes); for other macros beginning with "[Open(" the text between
// the first and second double quote, everything after the first when there is no
// second, the whole macro when there is no quote. Nothing for any other macro.
std::optional<std::string> OpenMacroPath(std::string_view macro);

// The path of the last open macro, which is the one shown; nothing when none opens.
std::optional<std::string> LastOpenPath(const std::vector<std::string>& macros);

}  // namespace lumora::requests
