// The script stand-in with the data structure functions registered, for tests that call
// the functions from code.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "datastructures/Function_Data_Structures.h"
#include "script/Script_TestSupport.h"

namespace bk::test {

class DSFixture : public ScriptFixture {
 public:
  RDataStructures data;
  DSFixture() { RegisterDataStructureFunctions(state, &data); }

  // Runs code and gives the standard error it wrote (the non-fatal error messages).
  std::string Errors(const std::string& text) {
    testing::internal::CaptureStderr();
    Run(text);
    return testing::internal::GetCapturedStderr();
  }
};

}  // namespace bk::test
