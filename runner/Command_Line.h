// The bkrun command line.
#pragma once

#include <string>
#include <vector>

#include "runner/Runner.h"

namespace bk {

struct CommandLine {
  RunnerOptions options;
  bool help = false;
  bool version = false;
  std::string error;  // not empty: the command line is bad
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* CommandLineUsage();

}  // namespace bk
