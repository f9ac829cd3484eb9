// Scripts: source text, compiled once while the game is prepared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/Support_Stream.h"

namespace bk {

class CCode;
constexpr int32_t kScriptVersion = 800;

class CScript {
 public:
  std::string source;
  std::shared_ptr<CCode> code;  // null until compiled; immutable once compiled

  bool Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
