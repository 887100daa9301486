#pragma once
// Runs lumora-cli in the test's own process, with its output and errors captured.
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli.h"

namespace lumora::test {

struct TCliResult {
  int status;
  std::string out, err;
};

inline TCliResult RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = cli::Run(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace lumora::test
