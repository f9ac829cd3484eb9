/*
 * Script functions that bind exports of native libraries at run time and call them by id. Each
 * define variant checks its arguments, turns the script type codes into a type list and passes it
 * to Define. Define finds or opens the library, resolves the export, prepares a call and appends
 * an RFunction whose index becomes the script's id. Call looks that index up and forwards to
 * CallNative, while Free drops the library reference from every entry of one library. In secure
 * mode every entry point reports an error and returns before doing any work.
 */
#include "system/Function_External.h"

#include <cstdio>

#include "runtime/Run_Native.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"

namespace bk {

namespace {

CExternalFunctions& Ext(const RFunctionCall& c) {
  return *static_cast<CExternalFunctions*>(c.data);
}

// Lowers only A to Z, so "Foo.DLL" and "foo.dll" name the same library; every other byte is kept.
std::string Lower(std::string s) {
  for (char& ch : s) ch = char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  return s;
}

bool Refused(const RFunctionCall& c) {
  if (!Ext(c).SecureMode()) return false;
  ReportActionError(c.state, kMsgSecureDlls, false);
  return true;
}

int32_t TypeOf(const RValue& v) {
  // Any number other than the string code, such as 2 or -1, counts as real.
  return RoundInt32(v.Real()) == kTypeString ? kTypeString : kTypeReal;
}

// external_define(dll, name, calltype, restype, argnumb, argtype1 .. argtypeN)
void F_external_define(const RFunctionCall& c, RValue& r) {
  if (Refused(c)) return;
  // With 7 arguments, the count at index 4 must be 2, since 2 + 5 = 7. The -1 default only covers
  // argc below 5, which the check rejects anyway.
  const int32_t count = c.argc >= 5 ? RoundInt32(c.args[4].Real()) : -1;
  if (c.argc < 5 || c.argc != count + 5) {
    ReportActionError(c.state, kMsgDefineArguments, false);
    return;
  }
  if (count > platform::kMaxNativeArguments) {
    ReportActionError(c.state, kMsgTooManyDllArguments, false);
    return;
  }
  std::vector<int32_t> types;
  for (int32_t i = 0; i < count; ++i) types.push_back(TypeOf(c.args[5 + i]));
  // Above four arguments only reals pass: five arguments with a single string argument are
  // rejected.
  if (count > 4)
    for (int32_t t : types)
      if (t != kTypeReal) {
        ReportActionError(c.state, kMsgDllStringArguments, false);
        return;
      }
  r.SetReal(Ext(c).Define(c.state, c.args[0].ToStdString(), c.args[1].ToStdString(),
                          TypeOf(c.args[3]), types));
}

// external_define0..4: (dll, name, calltype, restype, argtype1 .. argtypeN).
template <int N>
void F_external_define_typed(const RFunctionCall& c, RValue& r) {
  if (Refused(c)) return;
  std::vector<int32_t> types;
  for (int i = 0; i < N; ++i) types.push_back(TypeOf(c.args[4 + i]));
  r.SetReal(Ext(c).Define(c.state, c.args[0].ToStdString(), c.args[1].ToStdString(),
                          TypeOf(c.args[3]), types));
}

// external_define5..8: (dll, name, calltype), N reals and a real result.
template <int N>
void F_external_define_reals(const RFunctionCall& c, RValue& r) {
  if (Refused(c)) return;
  // These variants take no type arguments; every argument and the result are real.
  r.SetReal(Ext(c).Define(c.state, c.args[0].ToStdString(), c.args[1].ToStdString(), kTypeReal,
                          std::vector<int32_t>(N, kTypeReal)));
}

void F_external_call(const RFunctionCall& c, RValue& r) {
  // external_call is registered with variable arity, so argc 0 can arrive. The first argument is
  // the id and the rest go to the native call, whose count Call compares against the definition.
  if (Refused(c) || c.argc < 1) return;
  Ext(c).Call(RoundInt32(c.args[0].Real()), c.args + 1, c.argc - 1, r);
}

void F_external_free(const RFunctionCall& c, RValue&) {
  if (Refused(c)) return;
  Ext(c).Free(c.args[0].ToStdString());
}

constexpr RFunctionRow kExternalRows[] = {
    {"external_define", -1, F_external_define},
    {"external_call", -1, F_external_call},
    {"external_free", 1, F_external_free},
    {"external_define0", 4, F_external_define_typed<0>},
    {"external_define1", 5, F_external_define_typed<1>},
    {"external_define2", 6, F_external_define_typed<2>},
    {"external_define3", 7, F_external_define_typed<3>},
    {"external_define4", 8, F_external_define_typed<4>},
    {"external_define5", 3, F_external_define_reals<5>},
    {"external_define6", 3, F_external_define_reals<6>},
    {"external_define7", 3, F_external_define_reals<7>},
    {"external_define8", 3, F_external_define_reals<8>},
    {"external_call0", 1, F_external_call},
    {"external_call1", 2, F_external_call},
    {"external_call2", 3, F_external_call},
    {"external_call3", 4, F_external_call},
    {"external_call4", 5, F_external_call},
    {"external_call5", 6, F_external_call},
    {"external_call6", 7, F_external_call},
    {"external_call7", 8, F_external_call},
    {"external_call8", 9, F_external_call},
};

}  // namespace

void CExternalFunctions::Register(ScriptState& state) {
  RegisterFunctions(state, kExternalRows, this);
}

int32_t CExternalFunctions::Define(ScriptState& state, const std::string& library,
                                   const std::string& name, int32_t result_type,
                                   const std::vector<int32_t>& types) {
  // A library already loaded for an earlier definition is used again.
  const std::string key = Lower(library);
  std::shared_ptr<platform::CNativeLibrary> module;
  // Reuses the module of an earlier definition with the same lowered name. Entries freed by
  // external_free hold null and are skipped, so a freed library is opened again.
  for (const auto& f : functions_)
    if (f->module && Lower(f->library_name) == key) {
      module = f->module;
      break;
    }
  if (!module) {
    platform::RLibrarySearch search;
    // The library is searched in the program and working directories; every path tried is
    // collected for the message below.
    search.folders = {runtime_.options.program_directory, runtime_.options.working_directory};
    std::vector<std::string> tried;
    module = platform::CNativeLibrary::Open(library, search, tried);
    // reported_ keeps this printout to once per lowered library name, even when defines against it
    // keep failing.
    if (!module && reported_.insert(key).second) {
      // Said once per library, so a user learns where a native build of it belongs.
      std::fprintf(stderr, "bkrun: library %s not loaded; tried:\n", library.c_str());
      for (const std::string& t : tried) std::fprintf(stderr, "  %s\n", t.c_str());
    }
  }
  auto f = std::make_unique<RFunction>();
  std::vector<platform::NativeType> native;
  for (int32_t t : types)
    native.push_back(t == kTypeString ? platform::NativeType::kString
                                      : platform::NativeType::kReal);
  // A missing module, a missing export or a type list that Prepare rejects all end in the same
  // script error and -1, and no entry is added.
  void* address = module ? module->Symbol(name) : nullptr;
  if (!address || !f->call.Prepare(address, native,
                                   result_type == kTypeString ? platform::NativeType::kString
                                                              : platform::NativeType::kReal)) {
    if (module)
      std::fprintf(stderr, "bkrun: %s has no export %s\n", module->Path().c_str(), name.c_str());
    ReportActionError(state, kMsgDefineError, false);
    return -1;
  }
  f->library_name = library;
  f->module = std::move(module);
  f->function_name = name;
  functions_.push_back(std::move(f));
  // Ids are positions in functions_, so the first successful define gives 0. Entries are never
  // removed, so an id keeps pointing at the same entry after external_free.
  return int32_t(functions_.size() - 1);
}

void CExternalFunctions::Call(int32_t id, const RValue* args, int32_t argc, RValue& result) const {
  if (id < 0 || size_t(id) >= functions_.size()) return;
  const RFunction& f = *functions_[size_t(id)];
  // A freed library or a wrong number of arguments returns without writing result.
  if (!f.module || argc != f.call.ArgumentCount()) return;
  CallNative(f.call, args, result);
}

void CExternalFunctions::Free(const std::string& library) {
  // The entries stay in the table with a null module, so their ids still resolve but Call refuses
  // them until the library is defined again under a new id.
  const std::string key = Lower(library);
  // The library is unloaded when the last function that holds it lets it go.
  for (const auto& f : functions_)
    if (Lower(f->library_name) == key) f->module.reset();
}

}  // namespace bk
