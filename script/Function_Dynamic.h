// Code given at run time: execute_string and execute_file. The text is compiled as a program
// with the caller's view of scripts, resources, constants and variables and run for the
// caller's self and other; the caller's argument slots are saved and restored around it.
// Compiled units are kept by their text, so code run every step compiles once; the cache is
// emptied whenever the names a unit may have resolved change (Invalidate).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/Script_State.h"
#include "support/Support_File.h"

namespace bk {

class CCode;

class CDynamicCode {
 public:
  // Game paths of execute_file become host paths through host_path (null: as given).
  explicit CDynamicCode(HostPathFn host_path = nullptr) : host_path_(host_path) {}

  // Scripts or resources were added, renamed or removed: units compiled before may name the
  // wrong ones, so none is reused.
  void Invalidate() {
    cache_.clear();
    cached_bytes_ = 0;
  }
  size_t CachedUnits() const { return cache_.size(); }

  // Runs text as execute_string does with args[0..argc) as its arguments; heading is the
  // compile error's first line.
  void Execute(const RFunctionCall& call, std::string_view text, const RValue* args, int32_t argc,
               const char* heading, RValue& result);
  HostPathFn HostPathFunction() const { return host_path_; }

 private:
  // The compiled unit for text, or null after a compile error (already shown).
  std::shared_ptr<const CCode> Compiled(ScriptState& state, std::string_view text,
                                        const char* heading);

  HostPathFn host_path_;
  std::unordered_map<std::string, std::shared_ptr<const CCode>> cache_;
  size_t cached_bytes_ = 0;
};

// execute_string, execute_file; `code` must outlive the state's use of them.
void RegisterDynamicFunctions(ScriptState& state, CDynamicCode* code);

// The text execute_file runs for a file's contents: every line followed by a single CR.
std::string JoinLinesWithCR(std::string_view contents);

}  // namespace bk
