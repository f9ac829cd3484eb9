// External functions: exports of native libraries defined at run time by external_define
// and called by id with external_call, and libraries unloaded by external_free. The table
// of defined functions lives as long as the family (the whole program); secure mode turns
// every function of the group into a refusal.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform_Library.h"
#include "runtime/Run_Main.h"

namespace bk {

inline constexpr char kMsgSecureDlls[] = "In secure mode you cannot use DLLs";
inline constexpr char kMsgDefineArguments[] = "Wrong number of arguments to external_define()";
inline constexpr char kMsgTooManyDllArguments[] = "DLL functions can have at most 16 arguments";
inline constexpr char kMsgDllStringArguments[] =
    "DLL functions with more than 4 arguments cannot have string arguments";
inline constexpr char kMsgDefineError[] = "Error defining an external function.";

// Argument and result types of external_define.
constexpr int32_t kTypeReal = 0;
constexpr int32_t kTypeString = 1;

class CExternalFunctions final : public IRuntimeFamily {
 public:
  explicit CExternalFunctions(CRuntime& runtime) : runtime_(runtime) {}
  // Registers external_define, external_define0..8, external_call, external_call0..8 and
  // external_free.
  void Register(ScriptState& state);

  // The steps of external_define after its argument checks; the id, or -1 when the library
  // or the export cannot be found. types: kTypeString or real per argument.
  int32_t Define(ScriptState& state, const std::string& library, const std::string& name,
                 int32_t result_type, const std::vector<int32_t>& types);
  // The result of calling function id with args; the real 0 unless the call can go ahead.
  void Call(int32_t id, const RValue* args, int32_t argc, RValue& result) const;
  void Free(const std::string& library);
  bool SecureMode() const { return runtime_.options.secure_mode; }

 private:
  struct RFunction {
    std::string library_name;
    std::shared_ptr<platform::CNativeLibrary> module;  // null after external_free
    std::string function_name;
    platform::CNativeCall call;
  };
  CRuntime& runtime_;
  std::vector<std::unique_ptr<RFunction>> functions_;
  std::set<std::string> reported_;  // libraries whose search was printed
};

}  // namespace bk
