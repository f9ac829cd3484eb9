// The shared data table and the queue of received messages of a multiplayer game.
// Shared data is an array of values indexed 0..1000000 that grows on a write; an index
// beyond it reads as the real 0. The queue keeps up to 4000 messages in arrival order; a
// message taken is marked consumed and the start moves past the consumed head. When the
// queue is full the consumed messages are removed first, and a message that still does not
// fit is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "multiplayer/DPlay_Low.h"
#include "script/Variable_Class.h"

namespace bk::mplay {

class CSharedData {
 public:
  // False for an index outside 0..kMaxDataIndex (nothing is stored).
  bool Write(int32_t index, const RValue& value);
  RValue Read(int32_t index) const;
  void Clear() { values_.clear(); }
  size_t Size() const { return values_.size(); }

 private:
  std::vector<RValue> values_;
};

struct RMessage {
  int32_t sender = 0;
  int32_t id = 0;
  RValue value;
  bool consumed = false;
};

// The messages a player argument selects: 0 any sender, a negative one none, otherwise
// that sender.
inline bool MatchesPlayer(int32_t player, int32_t sender) {
  return player == 0 || (player > 0 && player == sender);
}

class CMessageQueue {
 public:
  // False when the message was dropped because the queue is full.
  bool Append(RMessage message);
  // Takes the first unconsumed message that matches player; false when none does.
  bool Take(int32_t player, RMessage& out);
  int32_t Count(int32_t player) const;
  void Clear(int32_t player);
  void ClearAll() {
    messages_.clear();
    start_ = 0;
  }
  size_t Held() const { return messages_.size(); }

 private:
  void AdvanceStart();
  std::vector<RMessage> messages_;
  size_t start_ = 0;  // every message before it is consumed
};

}  // namespace bk::mplay
