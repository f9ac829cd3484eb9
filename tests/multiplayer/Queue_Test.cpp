// The received-message queue and the shared data table on their own.
#include <gtest/gtest.h>

#include "multiplayer/DPlay_Shared.h"

namespace bk::mplay {
namespace {

// Senders alternate 10, 20, 10, 20 for ids 0 to 3; sender 0 counts and takes from every sender,
// while -1 and a sender with no messages match nothing.
TEST(QueueTest, TakesInArrivalOrderBySender) {
  CMessageQueue q;
  for (int i = 0; i < 4; ++i) q.Append(RMessage{i % 2 ? 20 : 10, i, RValue(double(i)), false});
  EXPECT_EQ(q.Count(0), 4);
  EXPECT_EQ(q.Count(20), 2);
  EXPECT_EQ(q.Count(-1), 0);
  RMessage m;
  EXPECT_FALSE(q.Take(-1, m));
  EXPECT_FALSE(q.Take(30, m));
  // The first take from sender 20 gets id 1, and the take for sender 0 then gets id 0, the oldest
  // left of any sender.
  ASSERT_TRUE(q.Take(20, m));
  EXPECT_EQ(m.id, 1);
  ASSERT_TRUE(q.Take(0, m));
  EXPECT_EQ(m.id, 0);
  // Clearing sender 20 removes id 3, which leaves only id 2.
  q.Clear(20);
  EXPECT_EQ(q.Count(0), 1);
  ASSERT_TRUE(q.Take(0, m));
  EXPECT_EQ(m.id, 2);
  EXPECT_FALSE(q.Take(0, m));
}

// Ten messages from sender 1 and then 3990 from sender 2 fill the queue to 4000, so the 4001st
// append is refused and nothing of sender 3 is held.
TEST(QueueTest, HoldsAtMost4000DroppingNewcomersOnlyWhenNothingIsConsumed) {
  CMessageQueue q;
  for (int i = 0; i < 4000; ++i) ASSERT_TRUE(q.Append(RMessage{i < 10 ? 1 : 2, i, {}, false}));
  EXPECT_FALSE(q.Append(RMessage{3, 4000, {}, false}));
  EXPECT_EQ(q.Count(3), 0);
  // Messages taken from the middle make room once the queue is full again.
  RMessage m;
  ASSERT_TRUE(q.Take(2, m));
  ASSERT_TRUE(q.Take(2, m));
  // Two takes free exactly two places, so two appends succeed and the third is refused with the
  // count back at 4000.
  EXPECT_TRUE(q.Append(RMessage{3, 1, {}, false}));
  EXPECT_TRUE(q.Append(RMessage{3, 2, {}, false}));
  EXPECT_FALSE(q.Append(RMessage{3, 3, {}, false}));
  EXPECT_LE(q.Held(), kMaxQueue);
  EXPECT_EQ(q.Count(0), 4000);
  ASSERT_TRUE(q.Take(0, m));
  EXPECT_EQ(m.id, 0);  // the order is kept through the clean-up
}

// After index 3 is written, Size is 4; the refused writes at -1 and kMaxDataIndex + 1 don't grow
// it, and slots never written read as real 0.
TEST(QueueTest, SharedDataRange) {
  CSharedData d;
  EXPECT_TRUE(d.Write(3, RValue("v")));
  EXPECT_EQ(d.Read(3).ToStdString(), "v");
  EXPECT_EQ(d.Read(2).Real(), 0);
  EXPECT_EQ(d.Read(4).Real(), 0);
  EXPECT_FALSE(d.Write(kMaxDataIndex + 1, RValue(1.0)));
  EXPECT_FALSE(d.Write(-1, RValue(1.0)));
  EXPECT_EQ(d.Size(), 4u);
  EXPECT_TRUE(d.Write(kMaxDataIndex, RValue(1.0)));
  EXPECT_EQ(d.Read(kMaxDataIndex).Real(), 1);
}

}  // namespace
}  // namespace bk::mplay
