/*
 * Turns the lexer's tokens into classified tokens in one pass. An identifier directly followed by
 * an opening parenthesis becomes a function reference by index, a known constant name becomes its
 * value, and any other identifier becomes a variable id. Number and string literals become
 * constants, and every other token keeps its kind and position.
 */
#include "script/Code_Phase2.h"

#include "script/Code_Constant.h"
#include "script/Code_Function.h"
#include "script/Variable_Main.h"

namespace bk {

bool Classify(ScriptState& state, const std::vector<RToken1>& in, std::vector<RToken2>& out,
              RCompileError& error) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const RToken1& t = in[i];
    RToken2 r;
    r.kind = t.kind;
    r.position = t.position;
    if (t.kind == kTokIdentifier) {
      // Only the very next token decides that a name is a call; an unknown name before ( is an
      // error rather than a variable.
      if (i + 1 < in.size() && in[i + 1].kind == kTokOpen) {
        int32_t index = 0;
        if (!FindFunction(state, t.text, index)) {
          error.Report(t.position, "Unknown function or script: " + t.text);
          // On failure out still holds the tokens classified so far.
          return false;
        }
        r.kind = kTokFunction;
        r.value = index;
      } else if (FindConstant(state, t.text, r.constant)) {
        r.kind = kTokConstant;
      } else {
        r.kind = kTokVariable;
        r.value = VariableId(state, t.text);
      }
    } else if (t.kind == kTokNumber) {
      r.kind = kTokConstant;
      r.constant = RValue(NumberValue(t.text));
    } else if (t.kind == kTokString) {
      r.kind = kTokConstant;
      r.constant = RValue(std::string_view(t.text));
    }
    out.push_back(std::move(r));
  }
  return true;
}

}  // namespace bk
