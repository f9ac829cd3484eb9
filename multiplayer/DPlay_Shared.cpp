/*
 * Holds the shared data table and the queue of received messages. Write grows the value vector up
 * to the written index, and Read gives a default RValue for any index it does not hold. The queue
 * never erases a message as it is taken: Take and Clear only mark messages consumed, and
 * AdvanceStart moves start_ past the consumed head so that Take, Count and Clear scan from there.
 * A full queue is compacted before an append is refused.
 */
#include "multiplayer/DPlay_Shared.h"

#include <utility>

namespace bk::mplay {

bool CSharedData::Write(int32_t index, const RValue& value) {
  if (index < 0 || index > kMaxDataIndex) return false;
  // Writing index 5 into an empty table resizes it to 6, and indexes 0 to 4 then hold default
  // values.
  if (size_t(index) >= values_.size()) values_.resize(size_t(index) + 1);
  values_[size_t(index)] = value;
  return true;
}

RValue CSharedData::Read(int32_t index) const {
  if (index < 0 || size_t(index) >= values_.size()) return RValue();
  return values_[size_t(index)];
}

bool CMessageQueue::Append(RMessage message) {
  if (messages_.size() >= kMaxQueue) {
    // Compaction shifts every position, so start_ must go back to 0; once the consumed messages
    // are erased, none remain before it.
    std::erase_if(messages_, [](const RMessage& m) { return m.consumed; });
    start_ = 0;
    if (messages_.size() >= kMaxQueue) return false;
  }
  message.consumed = false;
  messages_.push_back(std::move(message));
  return true;
}

void CMessageQueue::AdvanceStart() {
  while (start_ < messages_.size() && messages_[start_].consumed) ++start_;
  // When every message is consumed the vector is emptied, so the queue does not fill with spent
  // entries.
  if (start_ == messages_.size()) {
    messages_.clear();
    start_ = 0;
  }
}

bool CMessageQueue::Take(int32_t player, RMessage& out) {
  for (size_t i = start_; i < messages_.size(); ++i) {
    RMessage& m = messages_[i];
    if (m.consumed || !MatchesPlayer(player, m.sender)) continue;
    m.consumed = true;
    out = m;
    AdvanceStart();
    return true;
  }
  return false;
}

int32_t CMessageQueue::Count(int32_t player) const {
  int32_t n = 0;
  for (size_t i = start_; i < messages_.size(); ++i)
    if (!messages_[i].consumed && MatchesPlayer(player, messages_[i].sender)) ++n;
  return n;
}

void CMessageQueue::Clear(int32_t player) {
  for (size_t i = start_; i < messages_.size(); ++i)
    if (MatchesPlayer(player, messages_[i].sender)) messages_[i].consumed = true;
  AdvanceStart();
}

}  // namespace bk::mplay
