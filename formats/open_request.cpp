/*
 * Builds and reads open requests: OpenRequest wraps one path as an `[Open("...")]` line,
 * ParseRequest cuts a received request into lines and hands each to SplitMacros, and OpenMacroPath
 * with LastOpenPath take the path back out. IsWholeOpenMacro is shared by splitting and path
 * reading, so a line kept whole is also read back whole, quotes and "][" in the name included. The
 * work is done on string_views of the caller's text; only returned pieces are copied.
 */
#include "formats/open_request.h"

namespace lumora::requests {
namespace {

constexpr std::string_view kOpenStart = "[Open(";
constexpr std::string_view kWholeStart = "[Open(\"";
constexpr std::string_view kWholeEnd = "\")]";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One open macro from its start to its end; `")][` inside means two macros in a row.
bool IsWholeOpenMacro(std::string_view macro) {
  if (macro.size() < kWholeStart.size() + kWholeEnd.size()) return false;
  if (!macro.starts_with(kWholeStart) || !macro.ends_with(kWholeEnd)) return false;
  // The search starts after the opening quote, which a name beginning with ")][" follows.
  return macro.substr(0, macro.size() - 1).find("\")][", kWholeStart.size()) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> OpenRequest(std::string_view path) {
  // A line break would split the request into several lines on the receiving side; the explicit
  // length 3 keeps the NUL in the set, where the literal alone would stop before it.
  if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return std::nullopt;
  // With `")][` inside, IsWholeOpenMacro fails and SplitMacros cuts the line into two macros.
  if (path.find("\")][") != std::string_view::npos) return std::nullopt;
  std::string request;
  request.reserve(path.size() + 12);
  request.append(kWholeStart).append(path).append(kWholeEnd).push_back('\n');
  // The limit counts the 7 opening bytes, the 3 closing bytes and the line feed: a path of 65525
  // bytes gives exactly 65536 and passes, one byte more is refused.
  if (request.size() > kMaxRequestBytes) return std::nullopt;
  return request;
}

std::vector<std::string> SplitMacros(std::string_view line) {
  std::vector<std::string> macros;
  // Trimming first lets leading blanks or the CR of a CR LF line still count as one whole macro.
  if (IsWholeOpenMacro(Trim(line))) {
    macros.emplace_back(Trim(line));
    return macros;
  }
  // Each round takes the first "][" of what is left: `[A][B]` gives `[A]`, then the rest `[B]`
  // ends the loop.
  for (std::size_t at = line.find("]["); at != std::string_view::npos; at = line.find("][")) {
    macros.emplace_back(Trim(line.substr(0, at + 1)));
    line.remove_prefix(at + 1);
  }
  // The last piece is not trimmed, so a CR before the line feed stays in it.
  macros.emplace_back(line);
  return macros;
}

std::optional<std::vector<std::string>> ParseRequest(std::string_view request) {
  if (request.size() > kMaxRequestBytes) return std::nullopt;
  std::vector<std::string> macros;
  while (!request.empty()) {
    const std::size_t end = request.find('\n');
    const std::string_view line = request.substr(0, end);
    // Blank lines, including a lone CR, give no macros.
    if (!Trim(line).empty())
      for (std::string& macro : SplitMacros(line)) macros.push_back(std::move(macro));
    if (end == std::string_view::npos) break;
    request.remove_prefix(end + 1);
  }
  return macros;
}

std::optional<std::string> OpenMacroPath(std::string_view macro) {
  // Everything between the outer quotes is kept: `[Open("a"b")]` gives `a"b`.
  if (IsWholeOpenMacro(macro))
    return std::string(macro.substr(kWholeStart.size(), macro.size() - kWholeStart.size() - kWholeEnd.size()));
  if (!macro.starts_with(kOpenStart)) return std::nullopt;
  const std::size_t first = macro.find('"');
  // With no quote the whole macro is the path: `[Open(x)]` gives `[Open(x)]`.
  if (first == std::string_view::npos) return std::string(macro);
  const std::size_t second = macro.find('"', first + 1);
  if (second == std::string_view::npos) return std::string(macro.substr(first + 1));
  return std::string(macro.substr(first + 1, second - first - 1));
}

std::optional<std::string> LastOpenPath(const std::vector<std::string>& macros) {
  std::optional<std::string> path;
  for (const std::string& macro : macros)
    if (auto opened = OpenMacroPath(macro)) path = std::move(opened);
  return path;
}

}  // namespace lumora::requests
