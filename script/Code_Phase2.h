// Pass 2 of the compiler: classifying identifiers, numbers and strings.
#pragma once

#include <vector>

#include "script/Code_Phase1.h"
#include "script/Script_State.h"

namespace bk {

struct RToken2 {
  int32_t kind = kTokEnd;  // token code, or 5 constant, 6 function, 7 variable
  int32_t value = 0;       // function index or variable id
  RValue constant;
  int32_t position = 0;
};

bool Classify(ScriptState& state, const std::vector<RToken1>& in, std::vector<RToken2>& out,
              RCompileError& error);

}  // namespace bk
