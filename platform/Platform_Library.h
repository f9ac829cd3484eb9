// Native dynamic libraries: finding a library a game names by its Windows file name, loading
// it, looking up exports, and calling an export with a list of arguments known only at run
// time (each a double or a zero-terminated byte string; the result a double or a string).
//
// Games name libraries as "name.dll". A plain name is looked up as the given name, then with
// ".dll" replaced by ".so", then as "lib" + name + ".so"; each form first in every folder of
// RLibrarySearch::folders in order, then in the folders of BKRUN_LIBRARY_PATH (separated by
// ':'). A name with folders ("\" read as "/") is tried in its own folder only, with the same
// three forms. The first candidate that loads wins.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bk::platform {

struct RLibrarySearch {
  std::vector<std::string> folders;  // e.g. beside the game, then the working folder
  bool use_environment = true;       // also the folders of BKRUN_LIBRARY_PATH
};

// Every path that would be tried for `name`, in order.
std::vector<std::string> LibraryCandidates(std::string_view name, const RLibrarySearch& search);

class CNativeLibrary {
 public:
  // Loads the first candidate that exists and loads. Null when none does; `tried` then holds
  // the candidates with the reason each failed.
  static std::unique_ptr<CNativeLibrary> Open(std::string_view name, const RLibrarySearch& search,
                                              std::vector<std::string>& tried);
  ~CNativeLibrary();
  CNativeLibrary(const CNativeLibrary&) = delete;
  CNativeLibrary& operator=(const CNativeLibrary&) = delete;

  // The address of an export, or null.
  void* Symbol(const std::string& name) const;
  const std::string& Path() const { return path_; }

 private:
  CNativeLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

enum class NativeType : uint8_t { kReal, kString };

// One argument of a native call: the double, or the bytes up to the first zero.
struct RNativeArg {
  double real = 0;
  const char* text = "";
};

constexpr int kMaxNativeArguments = 16;

// A prepared call of one export with a fixed signature.
class CNativeCall {
 public:
  CNativeCall();
  ~CNativeCall();
  CNativeCall(const CNativeCall&) = delete;
  CNativeCall& operator=(const CNativeCall&) = delete;

  // False for more than 16 arguments or a signature the platform cannot call.
  bool Prepare(void* entry, const std::vector<NativeType>& arguments, NativeType result);
  int ArgumentCount() const { return int(types_.size()); }
  NativeType ArgumentType(int i) const { return types_[size_t(i)]; }
  NativeType ResultType() const { return result_; }
  // Calls the export with ArgumentCount() arguments. A real result goes to `real`; a string
  // result is copied into `text` at once (a null pointer gives the empty string).
  void Call(const RNativeArg* args, double& real, std::string& text) const;

 private:
  struct RCif;
  std::unique_ptr<RCif> cif_;
  void* entry_ = nullptr;
  std::vector<NativeType> types_;
  NativeType result_ = NativeType::kReal;
};

}  // namespace bk::platform
