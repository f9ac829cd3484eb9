// Pass 4 of the compiler: resolving `var` locals, turning variables with a constant owner and
// no index into simple variables, and folding operators on constants.
#pragma once

#include "script/Code_Main.h"

namespace bk {

// local_ids receives the id of every local slot (slot = position).
bool ResolveAndFold(RToken& root, RCompileError& error, std::vector<int32_t>& local_ids);

}  // namespace bk
