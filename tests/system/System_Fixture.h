// A headless runtime with the file and system functions registered, working in the test's
// own folder: the current folder, the user's data and configuration folders and the registry
// all lie inside it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "runtime/Runtime_Fixture.h"
#include "system/System_Family.h"

namespace bk {

class SystemTest : public RuntimeTest {
 protected:
  SystemTest() {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  }
  ~SystemTest() override {
    family.reset();
    rt.reset();
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }

  // Makes the runtime with the family; `secure` sets secure mode for the run.
  CRuntime& MakeSystem(bool secure = false, RSystemOptions options = {}) {
    RRuntimeOptions o = Options();
    o.secure_mode = secure;
    o.temp_directory = (folder / "temp").string();
    std::filesystem::create_directories(folder / "temp");
    return MakeWith(o, [&](CRuntime& r) {
      family = std::make_unique<CSystemFamily>(
          r, std::move(options), std::make_unique<platform::CRegistry>(folder / "registry"));
      RegisterSystemFunctions(*state, family.get());
      r.AddFamily(family.get());
    });
  }

  // Runs code and returns its result; the error it reported, if any, is in Error().
  RValue Run(const std::string& code) {
    state->error.last.clear();
    state->error.occurred = false;
    return Exec(code);
  }
  double Real(const std::string& code) { return Run(code).Real(); }
  std::string Text(const std::string& code) { return Run(code).ToStdString(); }
  // The last error's message, without the context put in front of it.
  std::string Error() const {
    const std::string& last = state->error.last;
    const size_t cut = last.rfind("\r\n");
    return cut == std::string::npos ? last : last.substr(cut + 2);
  }

  static std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Put(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  std::unique_ptr<CSystemFamily> family;

 private:
  std::filesystem::path previous_;
};

}  // namespace bk
