// Pass 3 of the compiler: the parser. Builds the syntax tree from the classified
// tokens with the program or the expression grammar. Nesting is bounded by
// kMaxCodeNesting (parser recursion and tree height), so hostile input fails to compile
// instead of overflowing the stack.
#pragma once

#include <vector>

#include "script/Code_Main.h"
#include "script/Code_Phase2.h"

namespace bk {

bool ParseProgram(ScriptState& state, const std::vector<RToken2>& tokens, RToken& root,
                  RCompileError& error);
bool ParseExpressionUnit(ScriptState& state, const std::vector<RToken2>& tokens, RToken& root,
                         RCompileError& error);

}  // namespace bk
