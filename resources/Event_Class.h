// Events: the action list that an object event or a time-line moment performs.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/Action_Class.h"
#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kEventVersion = 400;

class CEvent {
 public:
  std::vector<CAction> actions;

  int32_t ActionCount() const { return int32_t(actions.size()); }
  // False for a wrong version or an action that stores more than 8 argument slots.
  bool Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
