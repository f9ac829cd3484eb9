// Objects: behaviour templates with a sprite, flags, depth, parent, mask and a table of
// events, twelve types each indexed by event number.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "resources/Event_Class.h"
#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kObjectVersion = 430;
constexpr int32_t kEventTypes = 12;
// Event numbers are key codes and small counts, or object and trigger indices for
// collision and trigger events; a stored number at or above its limit rejects the record.
constexpr int32_t kMinEventNumberLimit = 256;
constexpr int32_t kCollisionEventType = 4;
constexpr int32_t kTriggerEventType = 11;

class CObject {
 public:
  int32_t sprite = -1;
  bool solid = false;
  bool visible = true;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -1;
  int32_t mask = -1;  // -1 uses the sprite
  std::array<std::vector<CEvent>, kEventTypes> events;

  // The event of type t and number n, created on demand together with every lower number
  // of that type; null for a type outside 0..11 or a negative number.
  CEvent* GetEvent(int32_t type, int32_t number);
  // The event if it exists, without creating anything.
  const CEvent* FindEvent(int32_t type, int32_t number) const;

  // False for a wrong version, a highest event type beyond 11, an event number at or
  // above its limit (number_limit for collision and trigger events, 256 for the others),
  // or a damaged event.
  bool Read(CStream& s, int32_t number_limit = kMinEventNumberLimit);
  void Write(CStream& s) const;
};

}  // namespace bk
