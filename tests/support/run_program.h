#pragma once
// Runs a peer program (exiv2, ImageMagick, ...) directly, without a shell, and collects
// what it writes to its standard output.
#include <optional>
#include <string>
#include <vector>

namespace lumora::test {

// The program's standard output, or nothing when it could not be started or did not
// exit with status 0. Its standard error is discarded.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv);

// Whether `name` is found on the PATH.
bool HaveProgram(const std::string& name);

}  // namespace lumora::test
