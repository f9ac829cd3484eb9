// CMultiplayer: the connection, the session, its players, the shared data and the message
// queue of one game. The game that creates a session hosts it: the others connect to it,
// it gives each player its id, tells every member who comes and goes, and relays messages
// and shared data between them (the sender id is the one it gave, so no member can speak
// for another). Sessions are found by a datagram probe on the discovery port, answered by
// hosts of the same game. When the session was created with host migration and the host
// goes, the member with the lowest id becomes host and the others reconnect to it.
//
// Everything runs on the caller's thread: Service (once a step) and Poll (before each data
// read and message operation) take what the network has; only finding and joining a
// session wait, for a bounded time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "multiplayer/DPlay_Low.h"
#include "multiplayer/DPlay_Shared.h"
#include "platform/Platform_Net.h"

namespace bk::mplay {

constexpr uint16_t kDefaultPort = 6510;

struct RNetOptions {
  uint16_t port = kDefaultPort;  // the discovery port (hosts listen on it)
  int find_wait_ms = 1000;       // how long a search listens for hosts
  int join_wait_ms = 5000;       // how long joining waits for the host
  Guid guid{};                   // the game's: only its own sessions are found and joined
};

enum ConnectionState { kConnectNone = 0, kConnectIpx = 1, kConnectTcpip = 2 };
enum SessionState { kSessionNone = 0, kSessionCreated = 1, kSessionJoined = 2 };

struct RFoundSession {
  std::string name;
  platform::NetAddress address;  // the host's session port
  uint64_t token = 0;
};

class CMultiplayer {
 public:
  explicit CMultiplayer(RNetOptions options = {});
  ~CMultiplayer();
  CMultiplayer(const CMultiplayer&) = delete;
  CMultiplayer& operator=(const CMultiplayer&) = delete;

  RNetOptions options;

  // ---- connection ----
  // "" or "0": search the local network; otherwise a host name or address with an optional
  // ":port" (the discovery port), searched alone. False when a connection exists or the
  // address does not resolve.
  bool InitTcpip(std::string_view address);
  int32_t ConnectStatus() const { return connection_; }
  // Ends the session if any, then the connection.
  void End();

  // ---- sessions ----
  bool session_mode = false;  // create sessions whose host migrates
  bool data_mode = false;     // shared data sent guaranteed
  bool SessionCreate(std::string_view name, int32_t max_players, std::string_view player_name);
  int32_t SessionFind();
  std::string SessionName(int32_t n) const;
  bool SessionJoin(int32_t n, std::string_view player_name);
  int32_t SessionStatus() const { return session_; }
  void SessionEnd();
  // This game hosts the session now (it created it, or the host role came to it).
  bool IsHost() const { return session_ != kSessionNone && is_host_; }
  int32_t LocalId() const { return my_id_; }

  // ---- players ----
  int32_t PlayerFind();
  std::string PlayerName(int32_t n) const;
  int32_t PlayerId(int32_t n) const;
  // A player argument: a number is an id (0 any or all); a string names a found player,
  // looked up after refreshing the list. False when no player has that name.
  bool ResolvePlayer(const RValue& arg, int32_t& id);

  // ---- shared data and messages ----
  bool DataWrite(int32_t index, const RValue& value);
  RValue DataRead(int32_t index);
  bool MessageSend(int32_t player, int32_t id, const RValue& value, bool guaranteed);
  bool MessageReceive(int32_t player);
  int32_t MessageCount(int32_t player);
  void MessageClear(int32_t player);
  const RMessage& Current() const { return current_; }
  // The current sender's name among the found players, or "(unknown)".
  std::string MessageName() const;
  // Messages that arrived while the queue was full and were dropped, since the start.
  size_t Dropped() const { return dropped_; }

  // Takes every waiting event (bounded), answers searches, drops silent connections.
  void Service();
  // The same, at most once a millisecond (the functions call it before they look).
  void Poll();

 private:
  using Clock = std::chrono::steady_clock;
  struct RMember {
    RPlayer player;
    platform::NetPeer peer = 0;  // host: the member's connection
    bool awaiting_rejoin = false;
  };
  struct RPending {
    Clock::time_point since;
    platform::NetAddress address;
    int32_t rejoin_id = 0;  // a member that asked to rejoin before this side became host
  };

  void HandleEvent(platform::NetEvent& e);
  void HostReceive(platform::NetPeer peer, const platform::NetAddress& from,
                   std::span<const uint8_t> data, bool reliable);
  void ClientReceive(platform::NetPeer peer, std::span<const uint8_t> data);
  void Admit(platform::NetPeer peer, const platform::NetAddress& from, const RPacket& join);
  bool Rejoin(platform::NetPeer peer, const platform::NetAddress& from, int32_t id);
  void HostLost();
  void BecomeHost();
  void RemoveMember(int32_t id);
  RMember* Member(int32_t id);
  RMember* MemberByPeer(platform::NetPeer peer);
  void Deliver(int32_t sender, const RPayload& payload);
  // Adds a record to the packet that collects the routed messages for peer (one packet for
  // guaranteed, one for the others), sent when it is full and at every service. False when
  // peer is not connected.
  bool QueueRouted(platform::NetPeer peer, uint8_t type, int32_t player, uint8_t kind, int32_t id,
                   const RValue& value, bool reliable);
  void FlushOutbox(platform::NetPeer peer);
  void FlushOutboxes();
  // Sends a payload from this player to target (0 all other players).
  bool Route(int32_t target, uint8_t kind, int32_t id, const RValue& value, bool guaranteed);
  void HostForward(int32_t sender, int32_t target, const RPayload& payload, bool reliable);
  // Sends a packet to every member but except, after what each one's outbox holds.
  void ToAllMembers(std::span<const uint8_t> data, bool reliable, int32_t except = 0);
  void AnswerProbes();
  void CheckTimeouts();
  void CloseSession();
  size_t MaxMembers() const;

  int32_t connection_ = kConnectNone;
  std::optional<platform::NetAddress> target_;  // none: the local network
  int32_t session_ = kSessionNone;
  bool is_host_ = false;
  platform::CNetHost net_;
  platform::CDatagramSocket discovery_;
  int32_t my_id_ = 0, host_id_ = 0, next_id_ = 1;
  uint64_t token_ = 0;
  std::string session_name_;
  int32_t max_players_ = 0;
  bool migrate_ = false;
  platform::NetPeer host_peer_ = 0;  // member: the connection to the host
  bool host_connected_ = false;
  Clock::time_point rejoin_deadline_{};
  std::vector<RMember> members_;  // by id, this player included
  std::unordered_map<platform::NetPeer, RPending> pending_;
  std::vector<RFoundSession> sessions_;
  std::vector<int32_t> found_ids_;
  std::vector<std::string> found_names_;
  CSharedData data_;
  CMessageQueue queue_;
  RMessage current_;
  size_t dropped_ = 0;
  Clock::time_point last_poll_{};
  // The join in progress: what the host answered.
  bool join_answered_ = false;
  bool join_accepted_ = false;
  Guid join_guid_{};
  uint64_t join_token_ = 0;
  std::string join_name_;
  // Per connection: the routed records not yet sent, unreliable [0] and guaranteed [1].
  struct ROutbox {
    std::vector<uint8_t> packet[2];
  };
  std::unordered_map<platform::NetPeer, ROutbox> outbox_;
  RPacket incoming_;  // reused for every packet received
};

}  // namespace bk::mplay
