// Time lines: moments, each a step number with the event performed at that step.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/Event_Class.h"
#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kTimeLineVersion = 500;

struct RMoment {
  int32_t step = 0;
  CEvent event;
};

class CTimeLine {
 public:
  std::vector<RMoment> moments;

  int32_t MomentCount() const { return int32_t(moments.size()); }
  bool Read(CStream& s);
  void Write(CStream& s) const;
};

}  // namespace bk
