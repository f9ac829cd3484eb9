// Pass 4 of the compiler: resolving `var` locals, turning variables with a constant owner and
// no index into simple variables, and folding operators on constants (Part 3.3).
#pragma once

#include "script/Code_Main.h"

namespace bk {

bool ResolveAndFold(RToken& root, RCompileError& error);

}  // namespace bk
