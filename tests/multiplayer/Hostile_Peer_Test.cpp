// A peer is untrusted: garbage on the discovery port and on a session connection, packets
// from connections that never joined, and a join with the wrong session token change
// nothing in the game that hosts the session.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/DPlay_Low.h"
#include "platform/Platform_Net.h"
#include "tests/multiplayer/Net_Peer.h"

namespace bk {
namespace {

using namespace std::chrono_literals;

// Asks the host at the discovery port; the reply names the session's port and token.
bool Discover(uint16_t port, mplay::RSessionReply& reply) {
  platform::CDatagramSocket s;
  if (!s.Open(0, false, false)) return false;
  mplay::RProbe probe{test::TestGuid(), 77};
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  std::vector<uint8_t> bytes;
  platform::NetAddress from;
  while (std::chrono::steady_clock::now() < deadline) {
    s.SendTo(platform::LoopbackAddress(port), mplay::ProbeDatagram(probe));
    std::this_thread::sleep_for(20ms);
    while (s.Receive(from, bytes, mplay::kMaxDatagram))
      if (mplay::ReadReply(bytes, reply) && reply.nonce == 77) return true;
  }
  return false;
}

// Connects a raw endpoint to the session port; bounded.
platform::NetPeer ConnectRaw(platform::CNetHost& raw, uint16_t session_port) {
  const platform::NetPeer peer = raw.Connect(platform::LoopbackAddress(session_port));
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  platform::NetEvent e;
  while (std::chrono::steady_clock::now() < deadline) {
    while (raw.Service(e))
      if (e.type == platform::NetEventType::kConnect && e.peer == peer) return peer;
    std::this_thread::sleep_for(1ms);
  }
  return 0;
}

// Services the raw endpoint for a while; true when the host dropped the connection.
bool DroppedWithin(platform::CNetHost& raw, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  platform::NetEvent e;
  while (std::chrono::steady_clock::now() < deadline) {
    while (raw.Service(e))
      if (e.type == platform::NetEventType::kDisconnect) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

TEST(HostilePeerTest, GarbageAndStrangersChangeNothing) {
  const uint16_t port = test::FreeDiscoveryPort();
  test::NetPeer host(port);
  ASSERT_EQ(host.Real("mplay_init_tcpip(\"127.0.0.1:" + std::to_string(port) +
                      "\"); return mplay_session_create(\"s\", 0, \"h\")"),
            1);

  // Garbage and foreign probes on the discovery port get no answer and no crash.
  {
    platform::CDatagramSocket s;
    ASSERT_TRUE(s.Open(0, false, false));
    const std::vector<uint8_t> junk[] = {{},
                                         {'B', 'K', 'N', 'P'},
                                         std::vector<uint8_t>(1500, 0xFF),
                                         mplay::ProbeDatagram({test::TestGuid(5), 1})};
    for (int round = 0; round < 50; ++round)
      for (const auto& j : junk) s.SendTo(platform::LoopbackAddress(port), j);
    std::this_thread::sleep_for(50ms);
    host.Run("mplay_message_count(0)");
    std::vector<uint8_t> bytes;
    platform::NetAddress from;
    EXPECT_FALSE(s.Receive(from, bytes, mplay::kMaxDatagram));
  }

  mplay::RSessionReply session;
  ASSERT_TRUE(Discover(port, session));

  // A connection that sends a message without joining is dropped, and the message too.
  {
    platform::CNetHost raw;
    ASSERT_TRUE(raw.Create(4, mplay::kMaxPacket));
    const platform::NetPeer peer = ConnectRaw(raw, session.port);
    ASSERT_NE(peer, 0u);
    std::vector<uint8_t> send;
    mplay::WriteRouted(send, mplay::kPacketSend, 0, mplay::kPayloadMessage, 1, RValue("x"));
    raw.Send(peer, send, true);
    EXPECT_TRUE(DroppedWithin(raw, 3000ms));
  }
  // Garbage on a connection: dropped.
  {
    platform::CNetHost raw;
    ASSERT_TRUE(raw.Create(4, mplay::kMaxPacket));
    const platform::NetPeer peer = ConnectRaw(raw, session.port);
    ASSERT_NE(peer, 0u);
    const std::vector<uint8_t> junk(3000, 0xAB);
    raw.Send(peer, junk, true);
    EXPECT_TRUE(DroppedWithin(raw, 3000ms));
  }
  // A join with the wrong token is refused.
  {
    platform::CNetHost raw;
    ASSERT_TRUE(raw.Create(4, mplay::kMaxPacket));
    const platform::NetPeer peer = ConnectRaw(raw, session.port);
    ASSERT_NE(peer, 0u);
    raw.Send(peer, mplay::JoinPacket(test::TestGuid(), session.token + 1, "intruder"), true);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    platform::NetEvent e;
    bool refused = false;
    while (!refused && std::chrono::steady_clock::now() < deadline) {
      while (raw.Service(e)) {
        mplay::RPacket p;
        if (e.type == platform::NetEventType::kReceive && mplay::ReadPacket(e.data, p))
          refused = p.type == mplay::kPacketRefuse;
      }
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(refused);
  }

  EXPECT_EQ(host.Real("return mplay_message_count(0)"), 0);
  EXPECT_EQ(host.Real("return mplay_player_find()"), 1);
  EXPECT_EQ(host.Real("return mplay_session_status()"), 1);
}

}  // namespace
}  // namespace bk
