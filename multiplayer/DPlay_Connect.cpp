// Connecting, and creating, finding, joining and leaving sessions.
#include <algorithm>
#include <charconv>
#include <random>
#include <thread>

#include "multiplayer/DPlay_Main.h"

namespace bk::mplay {

namespace {

// A search resends its probe every 100 ms until the find wait ends, so one lost datagram does not
// hide a session.
constexpr auto kProbeInterval = std::chrono::milliseconds(100);
// The longest time SessionEnd keeps servicing the transport while disconnects complete, before the
// session is torn down anyway.
constexpr auto kLeaveWait = std::chrono::milliseconds(300);

// Two 32-bit draws are joined into 64 bits, the first in the high half; session tokens use all of
// it, and probe nonces use its low 32 bits.
uint64_t RandomToken() {
  // Network tokens come from the system, not the game's generator, so a seeded game
  // repeats the same way online and off.
  std::random_device device;
  return uint64_t(device()) << 32 | device();
}

// Yields one millisecond between rounds of the waiting loops below, so they do not spin.
void Nap() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// Chooses the TCP/IP connection and its target. Spaces are trimmed from both ends. An empty
// address or "0" leaves no target, and searches then broadcast. Otherwise "name" or "name:port" is
// resolved: "srv" uses options.port, while "srv:0", "srv:70000" or "srv:12x" fail. A failed lookup
// leaves connection_ and target_ unchanged.
bool CMultiplayer::InitTcpip(std::string_view address) {
  // Only from the unconnected state; End must run before another connection is chosen.
  if (connection_ != kConnectNone) return false;
  while (!address.empty() && address.front() == ' ') address.remove_prefix(1);
  while (!address.empty() && address.back() == ' ') address.remove_suffix(1);
  std::optional<platform::NetAddress> target;
  if (!address.empty() && address != "0") {
    std::string_view name = address;
    uint16_t port = options.port;
    // rfind takes the last colon, so for "a:b:7" the port is 7 and "a:b" is the name resolved.
    if (const size_t colon = address.rfind(':'); colon != std::string_view::npos) {
      name = address.substr(0, colon);
      const std::string_view digits = address.substr(colon + 1);
      unsigned value = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535)
        return false;
      port = uint16_t(value);
    }
    platform::NetAddress a;
    if (!platform::ResolveHost(std::string(name), a)) return false;
    a.port = port;
    target = a;
  }
  target_ = target;
  connection_ = kConnectTcpip;
  return true;
}

// Leaves any session first, flushing and saying goodbye, then drops the connection choice; the
// destructor runs this too.
void CMultiplayer::End() {
  SessionEnd();
  connection_ = kConnectNone;
  target_.reset();
}

// Hosts a new session. The session transport opens first, then the discovery socket on
// options.port so searches get answers; if discovery fails, the transport is destroyed again. The
// host is always id 1 and the first joiner gets 2. A max_players below 1 is stored as 0, meaning
// no limit.
bool CMultiplayer::SessionCreate(std::string_view name, int32_t max_players,
                                 std::string_view player_name) {
  if (connection_ == kConnectNone || session_ != kSessionNone) return false;
  if (!net_.Create(kMaxPlayers + 16, kMaxPacket)) return false;
  if (!discovery_.Open(options.port, true, false)) {
    net_.Destroy();
    return false;
  }
  is_host_ = true;
  my_id_ = host_id_ = 1;
  next_id_ = 2;
  token_ = RandomToken();
  session_name_ = CutName(name);
  max_players_ = max_players >= 1 ? max_players : 0;
  // migrate_ goes out in every welcome, so all members agree on whether the lowest id takes over
  // when the host leaves.
  migrate_ = session_mode;
  // The host's own entry has peer 0, which the sending loops skip.
  members_.assign(1, RMember{RPlayer{my_id_, CutName(player_name), 0, 0}, 0, false});
  pending_.clear();
  session_ = kSessionCreated;
  return true;
}

// Searches for up to options.find_wait_ms, with a negative wait counting as 0, and returns how
// many sessions were listed. A reply is kept only when it echoes this probe's nonce and the game's
// guid, once per session token and at most kMaxSessions times. The stored address is the replier's
// host with the port the reply names.
int32_t CMultiplayer::SessionFind() {
  if (connection_ == kConnectNone) return 0;
  platform::CDatagramSocket probe_socket;
  // Broadcast is enabled on the probe socket only when no target was given.
  if (!probe_socket.Open(0, false, !target_)) return 0;
  sessions_.clear();
  RProbe probe;
  probe.guid = options.guid;
  probe.nonce = uint32_t(RandomToken());
  const std::vector<uint8_t> datagram = ProbeDatagram(probe);
  std::vector<platform::NetAddress> destinations;
  if (target_) {
    destinations.push_back(*target_);
  } else {
    // The loopback address is probed too, so a session hosted on this machine is asked directly as
    // well.
    destinations.push_back(platform::BroadcastAddress(options.port));
    destinations.push_back(platform::LoopbackAddress(options.port));
  }
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::max(options.find_wait_ms, 0));
  Clock::time_point next_probe = Clock::now();
  std::vector<uint8_t> reply_bytes;
  platform::NetAddress from;
  bool done = false;
  while (!done && Clock::now() < deadline) {
    if (Clock::now() >= next_probe) {
      for (const platform::NetAddress& to : destinations) probe_socket.SendTo(to, datagram);
      next_probe = Clock::now() + kProbeInterval;
    }
    AnswerProbes();  // a host finds its own session too
    while (probe_socket.Receive(from, reply_bytes, kMaxDatagram)) {
      RSessionReply reply;
      if (!ReadReply(reply_bytes, reply) || reply.nonce != probe.nonce ||
          reply.guid != options.guid)
        continue;
      const bool seen = std::any_of(sessions_.begin(), sessions_.end(),
                                    [&](const RFoundSession& s) { return s.token == reply.token; });
      if (seen || sessions_.size() >= kMaxSessions) continue;
      sessions_.push_back(RFoundSession{reply.name, {from.host, reply.port}, reply.token});
      // One address has one host to ask.
      if (target_) done = true;
    }
    if (!done) Nap();
  }
  return int32_t(sessions_.size());
}

std::string CMultiplayer::SessionName(int32_t n) const {
  if (n < 0 || size_t(n) >= sessions_.size()) return "";
  return sessions_[size_t(n)].name;
}

// Joins the nth session of the last search and waits up to options.join_wait_ms, servicing the
// transport, for the host's answer. ClientReceive and HostLost set join_answered_, and only a
// welcome sets join_accepted_. On a timeout, a refusal or a lost connection, the transport is
// destroyed and the state reset, so another join or create can follow.
bool CMultiplayer::SessionJoin(int32_t n, std::string_view player_name) {
  if (connection_ == kConnectNone || session_ != kSessionNone) return false;
  if (n < 0 || size_t(n) >= sessions_.size()) return false;
  const RFoundSession session = sessions_[size_t(n)];
  if (!net_.Create(kMaxPlayers + 16, kMaxPacket)) return false;
  is_host_ = false;
  my_id_ = 0;
  members_.clear();
  pending_.clear();
  join_guid_ = options.guid;
  join_token_ = session.token;
  join_name_ = CutName(player_name);
  join_answered_ = join_accepted_ = false;
  host_connected_ = false;
  migrate_ = false;
  // A peer of 0 ends the wait below at once, and the join fails.
  host_peer_ = net_.Connect(session.address);
  // The session counts as joined while the answer is awaited, so the events are taken.
  session_ = kSessionJoined;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::max(options.join_wait_ms, 0));
  while (host_peer_ != 0 && !join_answered_ && Clock::now() < deadline) {
    Service();
    if (!join_answered_) Nap();
  }
  if (!join_accepted_) {
    net_.Destroy();
    host_peer_ = 0;
    host_connected_ = false;
    members_.clear();
    pending_.clear();
    session_ = kSessionNone;
    return false;
  }
  return true;
}

// Members (as host) or the host (as member) get a delayed disconnect, while connections still
// waiting to join are cut at once. Events are then drained for at most kLeaveWait until no peer
// remains, and CloseSession follows either way.
void CMultiplayer::SessionEnd() {
  if (session_ == kSessionNone) return;
  // Leave politely: queued packets go out first, then each side hears the goodbye.
  FlushOutboxes();
  if (is_host_) {
    for (const RMember& m : members_)
      if (m.peer != 0) net_.DisconnectLater(m.peer);
  } else if (host_peer_ != 0) {
    net_.DisconnectLater(host_peer_);
  }
  for (const auto& [peer, pending] : pending_) net_.DisconnectNow(peer);
  pending_.clear();
  const Clock::time_point deadline = Clock::now() + kLeaveWait;
  platform::NetEvent e;
  while (net_.PeerCount() > 0 && Clock::now() < deadline) {
    // Events are read only so the disconnects can complete; their content is discarded.
    while (net_.Service(e)) {
    }
    if (net_.PeerCount() > 0) Nap();
  }
  CloseSession();
}

// Resets every session field to its no-session value; ids of 0 and next_id_ of 1 mean nothing has
// been handed out. The connection choice in connection_ and target_ is kept.
void CMultiplayer::CloseSession() {
  net_.Destroy();
  discovery_.Close();
  session_ = kSessionNone;
  is_host_ = false;
  my_id_ = host_id_ = 0;
  next_id_ = 1;
  token_ = 0;
  session_name_.clear();
  max_players_ = 0;
  migrate_ = false;
  host_peer_ = 0;
  host_connected_ = false;
  members_.clear();
  pending_.clear();
  outbox_.clear();
}

}  // namespace bk::mplay
