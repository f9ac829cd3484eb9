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
  // Made from the source when the runtime indexes the resources, compiled once while the
  // game is prepared, immutable once compiled.
  std::shared_ptr<CCode> code;

  bool Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
