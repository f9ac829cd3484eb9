// A minimal stand-in for the runtime: instances with an object index and x, scripts,
// resource names, an action context, and helpers to compile and run code.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"
#include "script/Variable_Main.h"

namespace bk::test {

// Instance type used by the fixture: live decides IsLive, object is matched by ForEachTarget, and
// x backs the built-in variable "x".
struct TestInstance : CScriptInstance {
  int32_t id = 0;
  int32_t object = 0;
  bool live = true;
  double x = 0;
  bool IsLive() const override { return live; }
  int32_t InstanceId() const override { return id; }
};

// Answers the runtime's host queries from plain containers that the tests fill in directly.
class TestHost : public IScriptHost {
 public:
  // Held by unique_ptr, so the pointers handed out by Add stay valid as more instances are added.
  std::vector<std::unique_ptr<TestInstance>> instances;
  // Parallel to scripts: entry i names script i. AddScript pushes to both, and ScriptName relies
  // on the two having the same length.
  std::vector<std::string> script_names;
  std::vector<std::unique_ptr<CCode>> scripts;
  // Looked up by FindResourceName. A name that is not present makes it return false and leaves
  // index untouched.
  std::map<std::string, int32_t> resources;
  RActionContext context;
  // Counts RequestGameEnd calls, so tests can see how many times the game asked to end.
  int game_end_requests = 0;
  std::vector<std::string> messages;

  TestInstance* Add(int32_t id, int32_t object) {
    instances.push_back(std::make_unique<TestInstance>());
    instances.back()->id = id;
    instances.back()->object = object;
    return instances.back().get();
  }
  // A linear search by id that ignores the live flag, so dead instances are still found.
  CScriptInstance* FindInstance(int32_t id) override {
    for (auto& i : instances)
      if (i->id == id) return i.get();
    return nullptr;
  }
  // Visits live instances in the order they were added, either all of them (kOwnerAll) or those
  // whose object equals target, and stops as soon as visit returns false.
  void ForEachTarget(int32_t target, InstanceVisitor visit) override {
    for (size_t k = 0; k < instances.size(); ++k) {
      TestInstance* i = instances[k].get();
      if (!i->live) continue;
      if (target == kOwnerAll || i->object == target)
        if (!visit(i)) return;
    }
  }
  int32_t ScriptCount() override { return int32_t(scripts.size()); }
  // An index out of range gives nullptr instead of failing.
  CCode* ScriptCode(int32_t index) override {
    return index >= 0 && index < int32_t(scripts.size()) ? scripts[size_t(index)].get() : nullptr;
  }
  // The bounds are checked against scripts but script_names is the vector indexed, hence the
  // parallel-vector rule.
  std::string ScriptName(int32_t index) override {
    return index >= 0 && index < int32_t(scripts.size()) ? script_names[size_t(index)]
                                                         : "<undefined>";
  }
  bool FindResourceName(std::string_view name, int32_t& index) override {
    auto it = resources.find(std::string(name));
    if (it == resources.end()) return false;
    index = it->second;
    return true;
  }
  RActionContext ActionContext() override { return context; }
  void RequestGameEnd() override { ++game_end_requests; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// Built-in variables for the stand-in: x (rw), id (ro), then the argument slots.
inline void XGet(ScriptState&, CScriptInstance* i, int32_t, RValue& out) {
  // The cast holds because TestHost only ever creates TestInstance objects.
  out.SetReal(static_cast<TestInstance*>(i)->x);
}
inline void XSet(ScriptState&, CScriptInstance* i, int32_t, const RValue& v) {
  static_cast<TestInstance*>(i)->x = v.Real();
}
inline void IdGet(ScriptState&, CScriptInstance* i, int32_t, RValue& out) {
  out.SetReal(i->InstanceId());
}

// Builds a ScriptState wired to its own settings and host and registers the built-ins.
// Registration order fixes the built-in ids: x is 0 and the read-only id is 1, which the variable
// tests depend on.
class ScriptFixture {
 public:
  RLanguageSettings settings;
  TestHost host;
  // settings and host are declared first, so they exist before state takes their addresses.
  ScriptState state{&settings, &host};
  TestInstance* self;
  TestInstance* other;

  ScriptFixture() {
    settings.DisplayErrors = false;
    RegisterBuiltinVariable(state, "x", XGet, XSet, true);
    RegisterBuiltinVariable(state, "id", IdGet, nullptr, false);
    RegisterArgumentVariables(state);
    RegisterBuiltinVariable(state, "error_occurred", ErrorOccurredGet, ErrorOccurredSet, true);
    RegisterBuiltinVariable(state, "error_last", ErrorLastGet, ErrorLastSet, true);
    RegisterLanguageConstants(state);
    RegisterMathFunctions(state);
    RegisterStringFunctions(state);
    // self is id 100001 with object 0, and other is id 100002 with object 1.
    self = host.Add(100001, 0);
    other = host.Add(100002, 1);
  }

  void SetUninitializedAsZero(bool on) {
    settings.UninitializedAsZero = on;
    // Passes the settings to the state again after the change.
    state.SetSettings(&settings);
  }

  // Appends the name and the code at the same index. Nothing is compiled until CompileScripts
  // runs.
  void AddScript(const std::string& name, const std::string& text) {
    host.script_names.push_back(name);
    host.scripts.push_back(std::make_unique<CCode>(text, false));
  }
  // Compiles every script; returns false on the first failure.
  bool CompileScripts() {
    for (auto& s : host.scripts)
      if (!s->Compile(state)) return false;
    return true;
  }

  // Compiles and runs a program; returns the `return` value or "COMPILE: "/"RUN: " + error.
  RValue Run(const std::string& text) {
    // The false flag here, against true in Expr, is the only difference between the two helpers.
    CCode code(text, false);
    if (!code.Compile(state)) return RValue("COMPILE: " + state.error.text);
    RValue result;
    // Runs with the fixture's self and other instances.
    if (!bk::Run(state, self, other, code, result)) return RValue("RUN: " + state.error.text);
    return result;
  }
  RValue Expr(const std::string& text) {
    CCode code(text, true);
    if (!code.Compile(state)) return RValue("COMPILE: " + state.error.text);
    RValue result;
    if (!bk::Run(state, self, other, code, result)) return RValue("RUN: " + state.error.text);
    return result;
  }
  // The message part (after "position N: ") of a compile or run error, or "" on success.
  std::string Message(const std::string& text, bool expression = false) {
    RValue v = expression ? Expr(text) : Run(text);
    std::string s = v.ToStdString();
    // A result that starts with neither prefix counts as success.
    if (s.rfind("COMPILE: ", 0) != 0 && s.rfind("RUN: ", 0) != 0) return "";
    // For "RUN: position 4: bad", this finds the ": " after "position " and returns "bad".
    size_t p = s.find(": ", s.find("position "));
    return s.substr(p + 2);
  }
  // Any result is converted, so an error string read through Real comes out as the string's real
  // value.
  double Real(const std::string& text) { return Run(text).Real(); }
  std::string Str(const std::string& text) { return Run(text).ToStdString(); }
};

}  // namespace bk::test
