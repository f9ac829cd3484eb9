// libFuzzer target: any source text compiles to a unit or to a compile error, as a program
// and as an expression, without crashing, hanging or unbounded memory. Compiled units are
// dumped too (the whole tree is walked). Code is not run: loops may legitimately not end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/Code_Constant.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"
#include "script/Variable_Main.h"

namespace {

// A fresh state per input, so interned names do not pile up over a long run.
struct FuzzState {
  bk::RLanguageSettings settings;
  bk::ScriptState state{&settings};
  FuzzState() {
    bk::RegisterArgumentVariables(state);
    bk::RegisterLanguageConstants(state);
    bk::RegisterMathFunctions(state);
    bk::RegisterStringFunctions(state);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FuzzState fuzz;
  bk::ScriptState& state = fuzz.state;
  for (bool expression : {false, true}) {
    bk::CCode code(text, expression);
    if (code.Compile(state)) {
      (void)code.Dump(state);
    } else if (state.error.text.empty()) {
      __builtin_trap();  // a failed compile always has an error text
    }
  }
  return 0;
}
