// Two and three games on the loopback address: creating, finding and joining sessions,
// players coming and going, messages and shared data, and the host role migrating.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/multiplayer/Net_Peer.h"

namespace bk {
namespace {

using test::NetPeer;

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : port(test::FreeDiscoveryPort()) {}

  std::string Address() const { return "\"127.0.0.1:" + std::to_string(port) + "\""; }

  // Connects and creates the session on the host.
  void Host(NetPeer& host, const std::string& player, int max_players = 0) {
    ASSERT_EQ(host.Real("return mplay_init_tcpip(" + Address() + ")"), 1);
    ASSERT_EQ(host.Real("return mplay_session_create(\"arena\", " + std::to_string(max_players) +
                        ", \"" + player + "\")"),
              1);
  }
  // Connects, finds the one session and joins it; the join's result.
  double Join(NetPeer& guest, const std::string& player) {
    EXPECT_EQ(guest.Real("return mplay_init_tcpip(" + Address() + ")"), 1);
    EXPECT_EQ(guest.Real("return mplay_session_find()"), 1);
    EXPECT_EQ(guest.Text("return mplay_session_name(0)"), "arena");
    return guest.Real("return mplay_session_join(0, \"" + player + "\")");
  }

  uint16_t port;
};

TEST_F(SessionTest, TwoGamesMeetAndExchangeMessagesAndData) {
  NetPeer host(port), guest(port);
  Host(host, "alice");
  ASSERT_EQ(Join(guest, "bob"), 1);
  EXPECT_EQ(host.Real("return mplay_session_status()"), 1);
  EXPECT_EQ(guest.Real("return mplay_session_status()"), 2);
  EXPECT_EQ(guest.Real("return mplay_connect_status()"), 2);

  // Both sides list both players, each under the id the host gave.
  ASSERT_TRUE(host.Until("return mplay_player_find()", 2));
  EXPECT_EQ(guest.Real("return mplay_player_find()"), 2);
  EXPECT_EQ(host.Text("return mplay_player_name(0) + mplay_player_name(1)"), "alicebob");
  EXPECT_EQ(guest.Text("return mplay_player_name(0) + mplay_player_name(1)"), "alicebob");
  const double alice = host.Real("return mplay_player_id(0)");
  const double bob = host.Real("return mplay_player_id(1)");
  EXPECT_GT(alice, 0);
  EXPECT_NE(alice, bob);
  EXPECT_EQ(guest.Real("return mplay_player_id(1)"), bob);

  // A string and a real, guaranteed and not, to everybody, by id and by name.
  EXPECT_EQ(guest.Real("return mplay_message_send_guaranteed(0, 7, \"hi\")"), 1);
  EXPECT_EQ(guest.Real("return mplay_message_send_guaranteed(\"alice\", 8, 2.5)"), 1);
  ASSERT_TRUE(host.Until("return mplay_message_count(0)", 2));
  EXPECT_EQ(host.Real("return mplay_message_count(" + std::to_string(bob) + ")"), 2);
  EXPECT_EQ(host.Real("return mplay_message_count(\"bob\")"), 2);
  EXPECT_EQ(host.Real("return mplay_message_count(-1)"), 0);
  EXPECT_EQ(host.Real("return mplay_message_receive(-1)"), 0);
  EXPECT_EQ(host.Real("return mplay_message_receive(\"bob\")"), 1);
  EXPECT_EQ(host.Text("return string(mplay_message_id()) + mplay_message_value() + "
                      "mplay_message_name()"),
            "7hibob");
  EXPECT_EQ(host.Real("return mplay_message_player()"), bob);
  EXPECT_EQ(host.Real("return mplay_message_receive(0)"), 1);
  EXPECT_EQ(host.Real("return mplay_message_value()"), 2.5);
  EXPECT_EQ(host.Real("return mplay_message_receive(0)"), 0);

  EXPECT_EQ(host.Real("return mplay_message_send(\"bob\", 3, 4)"), 1);
  ASSERT_TRUE(guest.Until("return mplay_message_receive(\"alice\")", 1));
  EXPECT_EQ(guest.Real("return mplay_message_id() * 10 + mplay_message_value()"), 34);
  // A name nobody has sends nothing.
  EXPECT_EQ(host.Real("return mplay_message_send(\"nobody\", 3, 4)"), 0);

  // Shared data: written on one side, read on the other; the range ends at 1000000.
  EXPECT_EQ(host.Real("mplay_data_mode(1); return mplay_data_write(1000000, \"top\")"), 1);
  EXPECT_EQ(guest.Real("return mplay_data_write(5, 12)"), 1);
  EXPECT_EQ(guest.Real("return mplay_data_write(1000001, 1)"), 0);
  EXPECT_EQ(guest.Real("return mplay_data_write(-1, 1)"), 0);
  EXPECT_TRUE(guest.Until("return mplay_data_read(1000000)", RValue("top")));
  EXPECT_TRUE(host.Until("return mplay_data_read(5)", 12));
  EXPECT_EQ(guest.Real("return mplay_data_read(5)"), 12);
  EXPECT_EQ(guest.Real("return mplay_data_read(1000001)"), 0);

  // Leaving: the host sees the guest go.
  guest.Run("mplay_end()");
  EXPECT_EQ(guest.Real("return mplay_session_status() + mplay_connect_status()"), 0);
  EXPECT_TRUE(host.Until("return mplay_player_find()", 1));
}

TEST_F(SessionTest, ThreeGamesRelayMessagesAndSeeAPlayerLeave) {
  NetPeer host(port), first(port), second(port);
  Host(host, "h");
  ASSERT_EQ(Join(first, "one"), 1);
  ASSERT_EQ(Join(second, "two"), 1);
  ASSERT_TRUE(first.Until("return mplay_player_find()", 3));
  ASSERT_TRUE(host.Until("return mplay_player_find()", 3));
  EXPECT_EQ(second.Real("return mplay_player_find()"), 3);
  EXPECT_EQ(first.Text("return mplay_player_name(2)"), "two");

  // Between the two guests through the host; a message to all reaches everybody else.
  EXPECT_EQ(first.Real("return mplay_message_send_guaranteed(\"two\", 1, \"direct\")"), 1);
  EXPECT_EQ(first.Real("return mplay_message_send_guaranteed(0, 2, \"all\")"), 1);
  ASSERT_TRUE(second.Until("return mplay_message_count(\"one\")", 2));
  EXPECT_EQ(second.Real("mplay_message_receive(0); return mplay_message_id()"), 1);
  EXPECT_EQ(second.Text("return mplay_message_name()"), "one");
  ASSERT_TRUE(host.Until("return mplay_message_count(0)", 1));
  EXPECT_EQ(host.Text("mplay_message_receive(0); return mplay_message_value()"), "all");
  EXPECT_EQ(first.Real("return mplay_message_count(0)"), 0);  // not back to the sender
  // Clearing takes only the matching messages.
  second.Run("mplay_message_clear(\"h\")");
  EXPECT_EQ(second.Real("return mplay_message_count(0)"), 1);
  second.Run("mplay_message_clear(0)");
  EXPECT_EQ(second.Real("return mplay_message_count(0)"), 0);

  // Shared data written by a guest reaches both others.
  EXPECT_EQ(first.Real("return mplay_data_write(3, \"x\")"), 1);
  EXPECT_TRUE(second.Until("return mplay_data_read(3)", RValue("x")));
  EXPECT_TRUE(host.Until("return mplay_data_read(3)", RValue("x")));

  second.Run("mplay_session_end()");
  EXPECT_TRUE(host.Until("return mplay_player_find()", 2));
  EXPECT_TRUE(first.Until("return mplay_player_find()", 2));
  EXPECT_EQ(first.Text("return mplay_player_name(0) + mplay_player_name(1)"), "hone");
}

// The messages of one step travel together; many of them, one cut to the string cap among
// them, still arrive whole and in order, relayed by the host, though the sender leaves at
// once after sending them.
TEST_F(SessionTest, ABurstOfMessagesArrivesInOrderBeforeTheSenderLeaves) {
  NetPeer host(port), first(port), second(port);
  Host(host, "h");
  ASSERT_EQ(Join(first, "one"), 1);
  ASSERT_EQ(Join(second, "two"), 1);
  ASSERT_TRUE(first.Until("return mplay_player_find()", 3));
  ASSERT_TRUE(second.Until("return mplay_player_find()", 3));
  EXPECT_EQ(
      first.Real("var i; for (i = 0; i < 1500; i += 1) {"
                 "  if (i == 700) mplay_message_send_guaranteed(0, i, string_repeat(\"x\", 40000))"
                 "  else mplay_message_send_guaranteed(0, i, i * 2) }"
                 "mplay_session_end(); return mplay_session_status()"),
      0);
  const std::string check =
      "var i, bad; bad = 0; for (i = 0; i < 1500; i += 1) {"
      "  if (!mplay_message_receive(0) || mplay_message_id() != i) bad += 1"
      "  else if (i == 700) { if (string_length(mplay_message_value()) != 32000) bad += 1 }"
      "  else if (mplay_message_value() != i * 2) bad += 1 }"
      "return bad";
  for (NetPeer* peer : {&host, &second}) {
    ASSERT_TRUE(peer->Until("return mplay_message_count(0)", 1500));
    EXPECT_EQ(peer->Real(check), 0);
    EXPECT_TRUE(peer->Until("return mplay_player_find()", 2));
  }
}

TEST_F(SessionTest, HostRoleMigratesWhenTheSessionAsksForIt) {
  NetPeer host(port), first(port), second(port);
  host.Run("mplay_session_mode(1)");
  Host(host, "h");
  ASSERT_EQ(Join(first, "one"), 1);
  ASSERT_EQ(Join(second, "two"), 1);
  ASSERT_TRUE(second.Until("return mplay_player_find()", 3));
  ASSERT_TRUE(first.Until("return mplay_player_find()", 3));

  host.Run("mplay_end()");
  // The first guest (lowest id) takes over; the second reconnects to it.
  ASSERT_TRUE(first.Until("return mplay_player_find()", 2));
  ASSERT_TRUE(second.Until("return mplay_player_find()", 2));
  EXPECT_TRUE(first.With([](mplay::CMultiplayer& n) { return n.IsHost(); }));
  EXPECT_EQ(second.Text("return mplay_player_name(0) + mplay_player_name(1)"), "onetwo");
  ASSERT_TRUE(second.Until("return mplay_message_send_guaranteed(\"one\", 9, \"still\")", 1));
  ASSERT_TRUE(first.Until("return mplay_message_receive(\"two\")", 1));
  EXPECT_EQ(first.Text("return mplay_message_value()"), "still");
  EXPECT_EQ(first.Real("return mplay_data_write(1, 1)"), 1);
  EXPECT_TRUE(second.Until("return mplay_data_read(1)", 1));

  // A newcomer finds the session at its new host.
  NetPeer late(port);
  EXPECT_EQ(Join(late, "three"), 1);
  EXPECT_TRUE(second.Until("return mplay_player_find()", 3));
}

TEST_F(SessionTest, WithoutMigrationTheHostLeavingEndsTheSessionForOthers) {
  NetPeer host(port), guest(port);
  Host(host, "h");
  ASSERT_EQ(Join(guest, "g"), 1);
  host.Run("mplay_session_end()");
  EXPECT_TRUE(guest.Until("return mplay_player_find()", 1));
  EXPECT_EQ(guest.Real("return mplay_message_send(0, 1, 1)"), 0);
  EXPECT_EQ(guest.Real("return mplay_data_write(1, 1)"), 0);
}

TEST_F(SessionTest, SessionRulesAndFailures) {
  NetPeer host(port), guest(port), third(port), other_game(port, test::TestGuid(9));
  // Links that do not exist here, and nothing without a connection.
  EXPECT_EQ(host.Real("return mplay_init_ipx() + mplay_init_modem(\"\", \"1\") + "
                      "mplay_init_serial(1, 2, 3, 4, 5)"),
            0);
  EXPECT_EQ(host.Real("return mplay_session_create(\"s\", 0, \"p\") + mplay_session_find()"), 0);
  EXPECT_EQ(host.Real("return mplay_init_tcpip(\"127.0.0.1:0\") + "
                      "mplay_init_tcpip(\"127.0.0.1:70000\") + mplay_init_tcpip(\"127.0.0.1:x\")"),
            0);
  EXPECT_EQ(host.Real("return mplay_connect_status()"), 0);

  Host(host, "h", 2);
  EXPECT_EQ(host.Real("return mplay_init_tcpip(\"localhost\")"), 0);  // already connected
  EXPECT_EQ(host.Real("return mplay_session_create(\"again\", 0, \"p\")"), 0);
  EXPECT_EQ(host.Real("return mplay_session_status()"), 1);

  // Another game's runner does not see this game's sessions.
  EXPECT_EQ(other_game.Real("mplay_init_tcpip(" + Address() + "); return mplay_session_find()"), 0);
  EXPECT_EQ(other_game.Real("return mplay_session_join(0, \"x\")"), 0);

  ASSERT_EQ(Join(guest, "g"), 1);
  EXPECT_EQ(guest.Real("return mplay_session_join(0, \"again\")"), 0);
  // The session holds two players: a third is refused and stays out.
  EXPECT_EQ(Join(third, "t"), 0);
  EXPECT_EQ(third.Real("return mplay_session_status()"), 0);
  EXPECT_EQ(host.Real("return mplay_player_find()"), 2);
  EXPECT_EQ(third.Text("return mplay_session_name(5) + mplay_player_name(0)"), "");
  EXPECT_EQ(third.Text("return mplay_message_name()"), "(unknown)");
}

}  // namespace
}  // namespace bk
