// The extension packages at run time: their constants, their functions (reached through
// the function index range of extension functions), and the initialisation and
// finalisation calls at game start and end.
#include <cstdio>

#include "runtime/Run_Main.h"
#include "runtime/Run_Native.h"
#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"

namespace bk {

namespace {

constexpr char kMsgSecureExtensions[] = "In secure mode you cannot use extension packages.";
constexpr char kMsgNoInitFunction[] = "Could not locate initialization function ";
constexpr char kMsgNoFinalFunction[] = "Could not locate finalization function ";
constexpr char kMsgDefineFailed[] = "Error defining an external function.";
// Argument and result types of a package's library functions: 1 a string, else a real.
constexpr int32_t kExtensionTypeString = 1;

}  // namespace

bool CRuntime::PrepareExtensions() {
  extension_functions_.clear();
  extension_ids_.clear();
  // Every function is known by name before any code compiles, so script functions can call
  // functions of packages that come after their own.
  for (const CExtensionPackage& package : res.extensions)
    for (const CExtensionFile& file : package.files)
      for (const CExtensionFunction& f : file.functions) {
        const int32_t id = int32_t(extension_functions_.size());
        extension_functions_.push_back(
            RExtensionFunction{f.name, f.argument_count, file.kind, nullptr, nullptr, nullptr});
        extension_ids_.emplace(f.name, id);
      }
  int32_t id = 0;
  for (const CExtensionPackage& package : res.extensions) {
    for (const CExtensionFile& file : package.files) {
      for (const CExtensionConstant& c : file.constants)
        if (!AddUserConstant(script, c.name, c.value)) return false;
      if (file.kind == kExtensionLibrary && !options.secure_mode)
        PrepareLibraryFunctions(package, file, size_t(id));
      for (const CExtensionFunction& f : file.functions) {
        RExtensionFunction& entry = extension_functions_[size_t(id++)];
        // Library functions are listed so that code naming them compiles; one whose library
        // or export is missing gives 0 when called.
        if (file.kind != kExtensionScript) continue;
        entry.code = std::make_unique<CCode>(f.code, false);
        if (!CompileOrReport(*entry.code, "COMPILATION ERROR in extension package " + package.name))
          return false;
      }
    }
  }
  return true;
}

void CRuntime::PrepareLibraryFunctions(const CExtensionPackage& package, const CExtensionFile& file,
                                       size_t first) {
  platform::RLibrarySearch search;
  // The package's own copy first (a Linux build packaged under the game's name), then the
  // places a user puts a native build.
  search.folders = {options.temp_directory + "/" + package.folder_name, options.program_directory,
                    options.working_directory};
  std::vector<std::string> tried;
  std::shared_ptr<platform::CNativeLibrary> library =
      platform::CNativeLibrary::Open(file.file_name, search, tried);
  bool failed = !library;
  if (!library) {
    std::fprintf(stderr, "bkrun: library %s of extension package %s not loaded; tried:\n",
                 file.file_name.c_str(), package.name.c_str());
    for (const std::string& t : tried) std::fprintf(stderr, "  %s\n", t.c_str());
  }
  for (size_t k = 0; library && k < file.functions.size(); ++k) {
    const CExtensionFunction& f = file.functions[k];
    RExtensionFunction& entry = extension_functions_[first + k];
    void* address = library->Symbol(f.external_name);
    if (f.argument_count < 0 || f.argument_count > platform::kMaxNativeArguments || !address) {
      std::fprintf(stderr, "bkrun: %s has no usable export %s\n", library->Path().c_str(),
                   f.external_name.c_str());
      failed = true;
      continue;
    }
    std::vector<platform::NativeType> types;
    for (int32_t i = 0; i < f.argument_count; ++i)
      types.push_back(f.argument_types[size_t(i)] == kExtensionTypeString
                          ? platform::NativeType::kString
                          : platform::NativeType::kReal);
    auto call = std::make_unique<platform::CNativeCall>();
    const platform::NativeType result = f.result_type == kExtensionTypeString
                                            ? platform::NativeType::kString
                                            : platform::NativeType::kReal;
    if (!call->Prepare(address, types, result)) {
      failed = true;
      continue;
    }
    entry.library = library;
    entry.native = std::move(call);
  }
  // Once per library file, not once per function: a package may list dozens.
  if (failed) ShowError(script, kMsgDefineFailed, false);
}

int32_t CRuntime::FindExtensionFunction(std::string_view name) {
  auto it = extension_ids_.find(std::string(name));
  return it == extension_ids_.end() ? -1 : it->second;
}

int32_t CRuntime::ExtensionArgumentCount(int32_t index) {
  if (index < 0 || size_t(index) >= extension_functions_.size()) return -100;
  return extension_functions_[size_t(index)].argument_count;
}

bool CRuntime::CallExtensionFunction(int32_t index, CScriptInstance* self, CScriptInstance* other,
                                     int32_t argc, const RValue* args, RValue& result) {
  result.Clear();
  if (index < 0 || size_t(index) >= extension_functions_.size()) return false;
  const RExtensionFunction& f = extension_functions_[size_t(index)];
  if (f.native) {
    if (argc == f.native->ArgumentCount()) CallNative(*f.native, args, result);
    return true;
  }
  if (!f.code) return true;
  // The call works like a script call (argument slots saved and restored, the error text
  // headed with the function's name); ScriptCode and ScriptName know this numbering.
  return CallScript(script, kExtensionScriptBase + index, self, other, args, argc, result);
}

bool CRuntime::InitializeExtensions() {
  extensions_initialized_ = true;
  for (const CExtensionPackage& package : res.extensions) {
    for (const CExtensionFile& file : package.files) {
      if (file.init_function.empty()) continue;
      if (options.secure_mode) {
        ShowError(script, kMsgSecureExtensions, true);
        return false;
      }
      const int32_t f = FindExtensionFunction(file.init_function);
      if (f < 0) {
        ShowError(script, kMsgNoInitFunction + file.init_function, true);
        return false;
      }
      CInstance temp(&res, 0, 0, 0, 0);
      RValue result;
      if (!CallExtensionFunction(f, &temp, &temp, 0, nullptr, result)) {
        ShowError(script, script.error.text, true);
        return false;
      }
    }
  }
  return true;
}

void CRuntime::FinalizeExtensions() {
  if (!extensions_initialized_) return;
  extensions_initialized_ = false;
  for (const CExtensionPackage& package : res.extensions) {
    for (const CExtensionFile& file : package.files) {
      if (file.final_function.empty()) continue;
      if (options.secure_mode) {
        ShowError(script, kMsgSecureExtensions, false);
        continue;
      }
      const int32_t f = FindExtensionFunction(file.final_function);
      if (f < 0) {
        ShowError(script, kMsgNoFinalFunction + file.final_function, false);
        continue;
      }
      CInstance temp(&res, 0, 0, 0, 0);
      RValue result;
      if (!CallExtensionFunction(f, &temp, &temp, 0, nullptr, result))
        ShowError(script, script.error.text, false);
    }
  }
}

}  // namespace bk
