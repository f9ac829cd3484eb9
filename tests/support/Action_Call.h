// An action that calls a built-in function by name with its arguments written as code, as
// the game's own function actions store them.
#pragma once

#include <string>
#include <vector>

#include "resources/Action_Class.h"

namespace bk::test {

inline CAction Call(const std::string& function, std::vector<std::string> args) {
  CAction a;
  a.execution_type = kExecuteFunction;
  a.function_name = function;
  a.argument_count = int32_t(args.size());
  for (size_t i = 0; i < args.size(); ++i) a.arguments[i] = args[i];
  return a;
}

}  // namespace bk::test
