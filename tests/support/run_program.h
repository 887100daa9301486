#pragma once
// Runs a peer program (exiv2, ImageMagick, ...) directly, without a shell, and collects
// what it writes to its standard output.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lumora::test {

// The program's standard output, or nothing when it could not be started, did not exit
// with status 0, or was still running after `timeout` (it is then killed: a peer that
// hangs must not hold the test run up). Its standard error is discarded.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv,
                                      std::chrono::milliseconds timeout = std::chrono::minutes(5));

// Whether `name` is found on the PATH.
bool HaveProgram(const std::string& name);

}  // namespace lumora::test
