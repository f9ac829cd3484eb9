// The bytes between runners: the message payload's exact layout, the session packets and the
// discovery datagrams, and the reader refusing what a hostile peer could send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/DPlay_Low.h"

namespace bk::mplay {
namespace {

// Narrows each int to uint8_t, so expected bytes can be written as a plain list.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> v;
  for (int b : list) v.push_back(uint8_t(b));
  return v;
}

// The payload is a kind byte, a four-byte id and a flag byte for whether a string follows, then
// eight bytes for a real or a four-byte length and the characters; id -1 shows as four 0xFF bytes
// and length 2 as 2, 0, 0, 0.
TEST(WireTest, PayloadLayout) {
  std::vector<uint8_t> out;
  WritePayload(out, kPayloadMessage, 7, RValue(2.5));
  EXPECT_EQ(out, Bytes({1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40}));
  out.clear();
  WritePayload(out, kPayloadData, -1, RValue("ab"));
  EXPECT_EQ(out, Bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 0, 0, 0, 'a', 'b'}));

  RPayload p;
  // Only the data payload is read back, because `out` was cleared after the real.
  ASSERT_TRUE(ReadPayload(out, p));
  EXPECT_EQ(p.kind, kPayloadData);
  EXPECT_EQ(p.id, -1);
  EXPECT_EQ(p.value.ToStdString(), "ab");
}

// The string is one character over the cap, and that character is dropped when writing, so the
// size is the header plus exactly 32000 and the reader still accepts it.
TEST(WireTest, LongStringIsSentCutTo32000) {
  std::vector<uint8_t> out;
  WritePayload(out, kPayloadMessage, 1, RValue(std::string(32001, 'x')));
  ASSERT_EQ(out.size(), 1 + 4 + 1 + 4 + 32000u);
  RPayload p;
  ASSERT_TRUE(ReadPayload(out, p));
  EXPECT_EQ(p.value.String().size(), 32000u);
}

TEST(WireTest, PayloadReaderRefusesBadBytes) {
  // The header declares 32001 bytes and that many follow, so the cap is the only reason this case
  // is refused.
  std::vector<uint8_t> long_string = Bytes({1, 0, 0, 0, 0, 1, 0x01, 0x7D, 0, 0});  // 32001
  long_string.resize(long_string.size() + 32001, 'x');
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"unknown kind", Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"string flag not 0 or 1", Bytes({1, 0, 0, 0, 0, 2, 0, 0, 0, 0})},
      {"length past the packet", Bytes({1, 0, 0, 0, 0, 1, 5, 0, 0, 0, 'a'})},
      {"negative length", Bytes({1, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"length over the cap", long_string},
      {"short real", Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"bytes left over", Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9})},
  };
  // The reader has to reject every case; `what` names the one that slipped through.
  for (const auto& c : cases) {
    RPayload p;
    EXPECT_FALSE(ReadPayload(c.bytes, p)) << c.what;
  }
}

// The welcome keeps its 64-bit token, its migrate flag and each player's name and port across a
// write and a read.
TEST(WireTest, SessionPacketsRoundTripAndRefuseBadFields) {
  RWelcome w;
  w.your_id = 3;
  w.host_id = 1;
  w.next_id = 4;
  w.token = 0x1122334455667788ull;
  w.migrate = true;
  w.session_name = "arena";
  w.players = {{1, "h", 0, 0}, {3, "g", 0x0100007F, 4000}};
  RPacket p;
  ASSERT_TRUE(ReadPacket(WelcomePacket(w), p));
  EXPECT_EQ(p.type, kPacketWelcome);
  EXPECT_EQ(p.welcome.token, w.token);
  EXPECT_TRUE(p.welcome.migrate);
  ASSERT_EQ(p.welcome.players.size(), 2u);
  EXPECT_EQ(p.welcome.players[1].name, "g");
  EXPECT_EQ(p.welcome.players[1].port, 4000);

  // A step's messages travel as one packet of records, read back in order.
  std::vector<uint8_t> routed;
  WriteRouted(routed, kPacketSend, 5, kPayloadMessage, 2, RValue("m"));
  AppendRouted(routed, 0, kPayloadData, 7, RValue(1.5));
  AppendRouted(routed, 6, kPayloadMessage, 3, RValue(std::string(40000, 'x')));
  // The packet is one type byte plus the RoutedSize of each record, so no count or separator
  // stands between the records.
  EXPECT_EQ(routed.size(), 1 + RoutedSize(RValue("m")) + RoutedSize(RValue(1.5)) +
                               RoutedSize(RValue(std::string(40000, 'x'))));
  ASSERT_TRUE(ReadPacket(routed, p));
  ASSERT_EQ(p.routed.size(), 3u);
  EXPECT_EQ(p.routed[0].player, 5);
  EXPECT_EQ(p.routed[0].payload.value.ToStdString(), "m");
  EXPECT_EQ(p.routed[1].payload.kind, kPayloadData);
  EXPECT_EQ(p.routed[1].payload.value.Real(), 1.5);
  EXPECT_EQ(p.routed[2].player, 6);
  // The 40000-character string comes back at kMaxStringLength, because it is cut when appended.
  EXPECT_EQ(p.routed[2].payload.value.String().size(), kMaxStringLength);
  // Reused for a packet of one record, it holds that record alone.
  std::vector<uint8_t> single;
  WriteRouted(single, kPacketDeliver, 9, kPayloadMessage, 4, RValue(2.0));
  ASSERT_TRUE(ReadPacket(single, p));
  ASSERT_EQ(p.routed.size(), 1u);
  EXPECT_EQ(p.routed[0].player, 9);
  // Dropping the last three bytes cuts into the long third record, and the whole packet has to
  // fail rather than yield the first two records.
  std::vector<uint8_t> torn_record = routed;
  torn_record.resize(torn_record.size() - 3);

  std::vector<uint8_t> too_many = WelcomePacket(w);
  // Each of the two player records takes 4 + 4 + 2 + 2 + 1 bytes with its one-letter name, so the
  // two bytes just before them hold the player count.
  too_many[too_many.size() - 2 * (4 + 4 + 2 + 2 + 1) - 2] = 0x01;  // player count 257
  too_many[too_many.size() - 2 * (4 + 4 + 2 + 2 + 1) - 1] = 0x01;
  std::vector<uint8_t> long_name = JoinPacket(Guid{}, 1, "n");
  // The name length follows the type byte, the 16-byte guid and the 8-byte token; 1000 bytes are
  // appended so the declared length fits inside the buffer and only the cap makes the packet bad.
  long_name[1 + 16 + 8] = 0xE9;  // declares a 1001-byte name
  long_name[1 + 16 + 8 + 1] = 0x03;
  long_name.resize(long_name.size() + 1000, 'n');
  // A joined packet is refused when the player it announces has id 0.
  std::vector<uint8_t> zero_id = JoinedPacket({0, "z", 0, 0});
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"empty", {}},
      {"unknown type", Bytes({99})},
      {"too many players", too_many},
      {"name over the cap", long_name},
      {"player id 0", zero_id},
      {"truncated join", Bytes({kPacketJoin, 1, 2, 3})},
      {"routed packet without a record", Bytes({kPacketSend})},
      {"last record cut short", torn_record},
  };
  for (const auto& c : bad) EXPECT_FALSE(ReadPacket(c.bytes, p)) << c.what;
}

TEST(WireTest, DiscoveryDatagrams) {
  RSessionReply r;
  r.nonce = 42;
  r.guid[0] = 7;
  r.token = 99;
  r.port = 1234;
  r.players = 2;
  // The reply has to survive the cut name and still fit in kMaxDatagram.
  r.name = std::string(2000, 's');  // cut to the name cap
  RSessionReply back;
  ASSERT_TRUE(ReadReply(ReplyDatagram(r), back));
  EXPECT_EQ(back.nonce, 42u);
  EXPECT_EQ(back.port, 1234);
  EXPECT_EQ(back.name.size(), kMaxNameLength);
  EXPECT_LE(ReplyDatagram(r).size(), kMaxDatagram);

  RProbe probe;
  EXPECT_FALSE(ReadProbe(ReplyDatagram(r), probe));  // a reply is no probe
  EXPECT_FALSE(ReadReply(ProbeDatagram(probe), back));
  // The reader refuses a reply that names port 0.
  r.port = 0;
  EXPECT_FALSE(ReadReply(ReplyDatagram(r), back));
  std::vector<uint8_t> foreign = ProbeDatagram(probe);
  // The probe reader refuses a probe whose first byte has been altered.
  foreign[0] = 'X';
  EXPECT_FALSE(ReadProbe(foreign, probe));
}

}  // namespace
}  // namespace bk::mplay
