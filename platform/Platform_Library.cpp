/*
 * Turns a library name into candidate paths, loads the first candidate that is a regular file and
 * that dlopen accepts, and calls its exports through libffi. Open walks the ordered list from
 * LibraryCandidates and records why each skipped candidate failed; the returned CNativeLibrary
 * owns the dlopen handle and closes it when destroyed. A CNativeCall must be prepared with an
 * export address and a signature before Call does anything, and Call then reuses that one libffi
 * description for every invocation.
 */
#include "platform/Platform_Library.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Platform_Files.h"

namespace bk::platform {

namespace {

// OR-ing 0x20 lowers ASCII capitals, so "GAME.DLL" matches as well as "game.dll".
bool EndsWithDll(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'l' &&
         (ext[3] | 0x20) == 'l';
}

// The three file names a library is looked up as.
std::vector<std::string> NameForms(std::string_view file) {
  // For "Foo.DLL" the forms are "Foo.DLL", "Foo.so" and "libFoo.so"; a name without the ending
  // gives only two forms, itself and "lib" + name + ".so".
  std::vector<std::string> forms{std::string(file)};
  std::string stem(EndsWithDll(file) ? file.substr(0, file.size() - 4) : file);
  if (EndsWithDll(file)) forms.push_back(stem + ".so");
  forms.push_back("lib" + stem + ".so");
  return forms;
}

// An empty folder leaves the file name bare, and a folder already ending in '/' gets no second
// one.
std::string Join(const std::string& folder, const std::string& file) {
  if (folder.empty()) return file;
  return folder.back() == '/' ? folder + file : folder + "/" + file;
}

}  // namespace

std::vector<std::string> LibraryCandidates(std::string_view name, const RLibrarySearch& search) {
  std::string given(name);
  for (char& ch : given)
    if (ch == '\\') ch = '/';
  std::vector<std::string> out;
  // An empty name gives no candidates, so Open fails with nothing in `tried`.
  if (given.empty()) return out;
  const size_t slash = given.rfind('/');
  // For "plugins\net.dll" the candidates are "plugins/net.dll", "plugins/net.so" and
  // "plugins/libnet.so"; the search folders and the environment are ignored.
  if (slash != std::string::npos) {
    const std::string folder = given.substr(0, slash + 1);
    for (const std::string& form : NameForms(std::string_view(given).substr(slash + 1)))
      out.push_back(folder + form);
    return out;
  }
  std::vector<std::string> folders = search.folders;
  if (search.use_environment) {
    if (const char* env = std::getenv("BKRUN_LIBRARY_PATH")) {
      std::string_view rest(env);
      while (!rest.empty()) {
        const size_t colon = rest.find(':');
        std::string_view part = rest.substr(0, colon);
        // Empty parts are skipped, so "a::b:" adds just "a" and "b".
        if (!part.empty()) folders.emplace_back(part);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
    }
  }
  // Forms are the outer loop, so every folder is tried with the first form before any folder is
  // tried with the second.
  for (const std::string& form : NameForms(given))
    for (const std::string& folder : folders) out.push_back(Join(folder, form));
  return out;
}

std::unique_ptr<CNativeLibrary> CNativeLibrary::Open(std::string_view name,
                                                     const RLibrarySearch& search,
                                                     std::vector<std::string>& tried) {
  // Cleared first so that `tried` reports only this attempt.
  tried.clear();
  for (const std::string& candidate : LibraryCandidates(name, search)) {
    // The platform's file layer finds the file whatever the case of its name.
    std::optional<std::filesystem::path> host = HostPath(candidate);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) {
      tried.push_back(candidate + " (not found)");
      continue;
    }
    // An absolute path keeps dlopen from searching the system's library folders.
    std::string path = std::filesystem::absolute(*host, ec).string();
    if (ec) path = host->string();
    // RTLD_NOW resolves every symbol at load time, so a library with missing dependencies fails
    // here instead of at its first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      tried.push_back(candidate + " (" + (why ? why : "cannot be loaded") + ")");
      continue;
    }
    return std::unique_ptr<CNativeLibrary>(new CNativeLibrary(handle, path));
  }
  return nullptr;
}

CNativeLibrary::~CNativeLibrary() {
  if (handle_) dlclose(handle_);
}

void* CNativeLibrary::Symbol(const std::string& name) const {
  // An embedded zero would cut the name at c_str() and look up a different export, so such a name
  // is refused.
  if (name.empty() || name.find('\0') != std::string::npos) return nullptr;
  return dlsym(handle_, name.c_str());
}

// ffi_prep_cif keeps a pointer to the types array, so it must live as long as the cif; one heap
// object ties their lifetimes and keeps the address fixed.
struct CNativeCall::RCif {
  ffi_cif cif;
  ffi_type* types[kMaxNativeArguments];
};

CNativeCall::CNativeCall() = default;
CNativeCall::~CNativeCall() = default;

bool CNativeCall::Prepare(void* entry, const std::vector<NativeType>& arguments,
                          NativeType result) {
  if (!entry || arguments.size() > size_t(kMaxNativeArguments)) return false;
  auto cif = std::make_unique<RCif>();
  for (size_t i = 0; i < arguments.size(); ++i)
    cif->types[i] = arguments[i] == NativeType::kString ? &ffi_type_pointer : &ffi_type_double;
  ffi_type* rtype = result == NativeType::kString ? &ffi_type_pointer : &ffi_type_double;
  // Windows' two conventions for 32-bit code are one on this platform.
  if (ffi_prep_cif(&cif->cif, FFI_DEFAULT_ABI, unsigned(arguments.size()), rtype, cif->types) !=
      FFI_OK)
    return false;
  // State changes only after every check passes, so a failed Prepare leaves the previous signature
  // usable.
  cif_ = std::move(cif);
  entry_ = entry;
  types_ = arguments;
  result_ = result;
  return true;
}

void CNativeCall::Call(const RNativeArg* args, double& real, std::string& text) const {
  real = 0;
  text.clear();
  if (!cif_) return;
  // libffi takes one pointer per argument to where its value lies; a string's value is the pointer
  // itself, so it is stored in `pointers` and its address is passed.
  void* values[kMaxNativeArguments];
  const char* pointers[kMaxNativeArguments];
  for (size_t i = 0; i < types_.size(); ++i) {
    if (types_[i] == NativeType::kString) {
      pointers[i] = args[i].text ? args[i].text : "";
      values[i] = &pointers[i];
    } else {
      // libffi only reads argument values; the cast just fits its void* interface.
      values[i] = const_cast<double*>(&args[i].real);
    }
  }
  if (result_ == NativeType::kString) {
    // ffi writes at least a full register for a pointer result.
    ffi_arg out = 0;
    ffi_call(&cif_->cif, FFI_FN(entry_), &out, values);
    const char* s = reinterpret_cast<const char*>(uintptr_t(out));
    // The string is copied at once, so the library may reuse or free its buffer afterwards.
    if (s) text = s;
  } else {
    double out = 0;
    ffi_call(&cif_->cif, FFI_FN(entry_), &out, values);
    real = out;
  }
}

}  // namespace bk::platform
