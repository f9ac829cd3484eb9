// Triggers: named conditions, checked each step at their moment, that raise their own event.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/Support_Stream.h"

namespace bk {

class CCode;
constexpr int32_t kTriggerVersion = 800;

enum TriggerMoment : int32_t { kTriggerStep = 0, kTriggerBeginStep = 1, kTriggerEndStep = 2 };

struct CTrigger {
  std::string name;
  std::string condition;  // an expression
  int32_t moment = kTriggerStep;
  std::string constant_name;        // the name scripts use for the trigger's event
  std::shared_ptr<CCode> compiled;  // set when the game is prepared

  // The record after the exists flag; it holds its name. False for a wrong version.
  bool Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
