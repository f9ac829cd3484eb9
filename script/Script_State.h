// ScriptState: every piece of language state of one game run (interned names, the built-in
// variable, constant and function tables, the global store and globalvar flags, the 16
// argument slots, the error state and the random generator). The Runner owns one; nothing
// of the language lives in process-wide globals, so games can run one after another.
//
// The runtime plugs in through two interfaces declared here:
//   CScriptInstance  the base class of an instance (owner of variables, `with` target);
//   IScriptHost      instance lists, scripts, resource names, extension functions, the
//                    action context of errors, the game-end request, the temporary
//                    instance used to evaluate constants.
// The platform plugs in the error window through IErrorWindow (null = headless).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/Variable_Class.h"

namespace bk {

class CCode;
class ScriptState;

// A table from names to indexes that is searched with a string_view, without making a string.
struct RNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const noexcept {
    return std::hash<std::string_view>{}(name);
  }
};
using NameIndex = std::unordered_map<std::string, int32_t, RNameHash, std::equal_to<>>;

// The game settings the language reads: how errors are shown, logged and whether they end
// the game, and whether a variable read before it is set gives the real 0.
struct RLanguageSettings {
  bool DisplayErrors = true;
  bool WriteErrors = false;
  bool AbortOnErrors = false;
  bool UninitializedAsZero = false;
};

// Owner and instance codes; 0..99999 object index, 100000+ instance id.
enum : int32_t {
  kOwnerSelf = -1,
  kOwnerOther = -2,
  kOwnerAll = -3,
  kOwnerNoone = -4,
  kOwnerGlobal = -5,
  kOwnerImplicit = -6,
  kOwnerLocal = -7
};
constexpr int32_t kFirstInstanceId = 100000;
constexpr int32_t kFirstUserVariable = 100000;
constexpr int32_t kMaxBuiltinVariables = 500;
constexpr int32_t kArgumentSlots = 16;

// The argument slots of every call in progress. A call takes a frame of 16 values from the
// top and gives it back with the slots it wrote cleared, so every slot above the top is the
// real 0 and a new frame needs no set-up. Frames live in blocks that never move: a slot
// read in place stays where it is while nested calls take frames above it.
class CArgumentStack {
 public:
  CArgumentStack() = default;
  CArgumentStack(const CArgumentStack&) = delete;
  CArgumentStack& operator=(const CArgumentStack&) = delete;

  // A frame of 16 real 0 values, kept until it is popped.
  RValue* Push() {
    if (top_ == end_) [[unlikely]]
      NextBlock();
    RValue* frame = top_;
    top_ += kArgumentSlots;
    return frame;
  }
  // Gives back the top frame, clearing its first `used` slots. Frames go back in the order
  // opposite to how they were taken.
  void Pop(RValue* frame, int32_t used) {
    for (int32_t i = 0; i < used; ++i) frame[i].Clear();
    top_ = frame;
    if (frame < begin_) [[unlikely]]
      PreviousBlock();
  }

 private:
  static constexpr int32_t kBlockValues = kArgumentSlots * 256;
  void NextBlock() {
    ++block_;
    if (size_t(block_) == blocks_.size())
      blocks_.push_back(std::make_unique<RValue[]>(size_t(kBlockValues)));
    begin_ = top_ = blocks_[size_t(block_)].get();
    end_ = begin_ + kBlockValues;
  }
  void PreviousBlock() {
    --block_;
    begin_ = blocks_[size_t(block_)].get();
    end_ = begin_ + kBlockValues;
  }

  std::vector<std::unique_ptr<RValue[]>> blocks_;
  int32_t block_ = -1;
  RValue* begin_ = nullptr;
  RValue* top_ = nullptr;
  RValue* end_ = nullptr;
};

// The language's view of an instance. The runtime's CInstance derives from it.
class CScriptInstance {
 public:
  virtual ~CScriptInstance() = default;
  // Live = neither deactivated nor destroyed.
  virtual bool IsLive() const { return true; }
  virtual int32_t InstanceId() const { return 0; }
  CVariableList variables;  // the instance's own user variables
};

// A plain instance with no engine state: the default temporary instance and test stand-in.
class CPlainInstance : public CScriptInstance {
 public:
  explicit CPlainInstance(int32_t id = 0) : id_(id) {}
  int32_t InstanceId() const override { return id_; }

 private:
  int32_t id_;
};

// A cheap non-owning callable reference: bool(CScriptInstance*), false stops a walk.
class InstanceVisitor {
 public:
  template <class F>
  InstanceVisitor(F& f)  // NOLINT: implicit by design
      : obj_(&f), call_([](void* o, CScriptInstance* i) { return (*static_cast<F*>(o))(i); }) {}
  bool operator()(CScriptInstance* inst) const { return call_(obj_, inst); }

 private:
  void* obj_;
  bool (*call_)(void*, CScriptInstance*);
};

// Where an action error happened, for ReportActionError.
struct RActionContext {
  enum Kind { kNone, kEvent, kTimeLine } kind = kNone;
  int32_t action_index = 0;
  std::string event_name;     // kEvent: the event-name table's text
  std::string object_name;    // kEvent
  int32_t step = 0;           // kTimeLine
  std::string timeline_name;  // kTimeLine
};

// What the runtime provides to the language. Every member has a harmless default so a
// test stand-in overrides only what it needs.
class IScriptHost {
 public:
  virtual ~IScriptHost() = default;
  // Instance lookup by id (any state; the caller checks IsLive), or null.
  virtual CScriptInstance* FindInstance(int32_t /*id*/) { return nullptr; }
  // Visits the live instances a target denotes, in order: kOwnerAll the instance list,
  // 0..99999 the object's instances with descendants. visit returns false to stop.
  virtual void ForEachTarget(int32_t /*target*/, InstanceVisitor /*visit*/) {}
  // Script resources: slot count, code (null for an absent slot), name, and whether a slot
  // holds a script (so it can be called by name), compiled yet or not.
  virtual int32_t ScriptCount() { return 0; }
  virtual CCode* ScriptCode(int32_t /*index*/) { return nullptr; }
  virtual std::string ScriptName(int32_t /*index*/) { return "<undefined>"; }
  virtual bool ScriptExists(int32_t index) { return ScriptCode(index) != nullptr; }
  // The index of the existing script with exactly this name, or -1 (default: a scan).
  virtual int32_t FindScript(std::string_view name);
  // Resource names for the classifier's named-constant lookup, in the classifier's order
  // (objects, sprites, ..., trigger constants); gives the resource index.
  virtual bool FindResourceName(std::string_view /*name*/, int32_t& /*index*/) { return false; }
  // Extension functions: index or -1; declared argument count; call.
  virtual int32_t FindExtensionFunction(std::string_view /*name*/) { return -1; }
  virtual int32_t ExtensionArgumentCount(int32_t /*index*/) { return -100; }
  virtual bool CallExtensionFunction(int32_t /*index*/, CScriptInstance* /*self*/,
                                     CScriptInstance* /*other*/, int32_t /*argc*/,
                                     const RValue* /*args*/, RValue& /*result*/) {
    return false;
  }
  // The action being executed, for "ERROR in" texts.
  virtual RActionContext ActionContext() { return {}; }
  // A fatal error ends the game: set the end request and ask the application to stop.
  virtual void RequestGameEnd() {}
  // The instance used as self and other when constants are evaluated.
  virtual CScriptInstance* TemporaryInstance() { return &temporary_; }
  // A plain message box (constant registration messages).
  virtual void ShowMessage(const std::string& text);

 private:
  CPlainInstance temporary_;
};

// The error window of windowed mode (implemented by the platform). Show is modal: it shows
// `message_area` (the accumulated text, scrolled to the end), handles Copy and Clear itself
// (Clear empties message_area) and returns when the user ignores (offered only when not
// fatal) or aborts.
class IErrorWindow {
 public:
  enum Choice { kIgnore, kAbort };
  virtual ~IErrorWindow() = default;
  virtual Choice Show(std::string& message_area, bool fatal) = 0;
};

// Built-in variables. Getters always succeed; setters exist for settable ones.
using BuiltinGetter = void (*)(ScriptState& state, CScriptInstance* inst, int32_t index,
                               RValue& out);
using BuiltinSetter = void (*)(ScriptState& state, CScriptInstance* inst, int32_t index,
                               const RValue& value);
// The same value as the getter's, for a variable whose value is always a real: what the
// interpreter's numeric paths call, without building a value.
using BuiltinRealGetter = double (*)(ScriptState& state, CScriptInstance* inst, int32_t index);
struct RBuiltinVar {
  std::string name;
  BuiltinGetter getter = nullptr;
  BuiltinSetter setter = nullptr;
  bool settable = false;
  BuiltinRealGetter real_getter = nullptr;  // null: the value may be a string
};

// Built-in functions. A handler receives the call and a result prepared as the
// real 0. It never fails the run: problems go through ReportActionError (Code_Error.h).
struct RFunctionCall {
  ScriptState& state;
  CScriptInstance* self;
  CScriptInstance* other;
  int32_t argc;
  const RValue* args;  // 16 values: the argc arguments, then the real 0
  void* data;          // the family data given at registration
};
using BuiltinHandler = void (*)(const RFunctionCall& call, RValue& result);
struct RBuiltinFunction {
  std::string name;
  BuiltinHandler handler = nullptr;
  int32_t argument_count = 0;  // exact count, or -1 for 0..16
  void* data = nullptr;
};

struct RConstant {
  std::string name;
  RValue value;
};

// The error record of the single error path.
struct RErrorState {
  bool flag = false;      // set by the first error of a compile or run
  std::string text;       // the formatted text of that error
  bool occurred = false;  // error_occurred
  std::string last;       // error_last
  bool aborting = false;
  bool log_started = false;
  std::string window_text;  // the error window's accumulated message area
};

class ScriptState {
 public:
  // The settings must outlive the state; null means the defaults. The host may be null
  // (then a default host with no instances and no scripts is used).
  explicit ScriptState(const RLanguageSettings* settings = nullptr, IScriptHost* host = nullptr);
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  const RLanguageSettings& Settings() const { return *settings_; }
  void SetSettings(const RLanguageSettings* settings);
  IScriptHost& Host() { return *host_; }
  void SetHost(IScriptHost* host) { host_ = host ? host : &default_host_; }

  // The error window; null means headless (errors to standard error, non-fatal ignored).
  IErrorWindow* error_window = nullptr;
  // Where ShowError logs: "game_errors.log" in the current directory.
  std::string log_path = "game_errors.log";

  // Interned user names: id = kFirstUserVariable + position.
  std::vector<std::string> names;
  std::unordered_map<std::string, int32_t> name_ids;
  // Built-in variable table (ids 0..499) and its name index.
  std::vector<RBuiltinVar> builtin_vars;
  std::unordered_map<std::string, int32_t> builtin_var_ids;
  // For built-in ids registered with the argumentN accessors: N (else -1), so the
  // interpreter reads argument slots in place.
  std::vector<int8_t> builtin_argument_slot;
  // The global store and the globalvar flags (one byte per user id).
  CVariableList globals;
  std::vector<uint8_t> globalvar_flags;
  // Constants, searched newest first.
  std::vector<RConstant> constants;
  std::unordered_map<std::string, int32_t> constant_ids;  // newest position per name
  // Built-in functions; the first entry of a name wins.
  std::vector<RBuiltinFunction> functions;
  NameIndex function_ids;
  // The frames of the calls in progress; `arguments` is the running call's frame (16
  // slots) and `argument_top` how many of them may differ from the real 0.
  CArgumentStack argument_stack;
  RValue* arguments = argument_stack.Push();
  int32_t argument_top = 0;
  // The error path.
  RErrorState error;
  // Random generator state.
  uint32_t random_seed = 0;
  // Nesting of script calls and nested runs (bounded, see Code_Function.h).
  int32_t call_depth = 0;
  int32_t run_depth = 0;
  // The native stack bounds of the thread that runs code (cached per thread).
  uintptr_t stack_thread = 0;
  uintptr_t stack_low = 0;
  uintptr_t stack_high = 0;   // end of that stack (0 when unknown)
  uintptr_t stack_limit = 0;  // below this the stack counts as low
  // Cached settings flag used on every variable read.
  bool uninitialized_as_zero = false;

 private:
  RLanguageSettings default_settings_;
  IScriptHost default_host_;
  const RLanguageSettings* settings_;
  IScriptHost* host_;
};

}  // namespace bk
