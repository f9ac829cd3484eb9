/*
 * Runs a session as a star around the host: each member keeps one connection to the host, sends it
 * kPacketSend records, and the host delivers them locally and forwards kPacketDeliver records to
 * their targets. Service drains transport events into HandleEvent, answers discovery probes, drops
 * stale connections and flushes the per-peer outboxes in which QueueRouted batches records. Calls
 * made by scripts reach Service through Poll, at most once per millisecond. Members live in
 * members_, and joiners and early rejoiners wait in pending_. When the host goes and migration is
 * on, the lowest remaining id becomes host and the others reconnect to it.
 */
#include "multiplayer/DPlay_Main.h"

#include <algorithm>

namespace bk::mplay {

namespace {

// Bounds the work of one service: a flood waits for the next one.
constexpr int kMaxEventsPerService = 20000;
// Discovery datagrams answered per Service; any more stay in the socket for the next call.
constexpr int kMaxProbesPerService = 64;
// A connection that has not joined by then is dropped; members the new host waits for
// after a migration are given up by then.
constexpr auto kPendingLimit = std::chrono::seconds(5);
// After a migration, the new host keeps members that have not reconnected for this long, then
// announces them as left.
constexpr auto kRejoinLimit = std::chrono::seconds(10);
// Poll skips Service when the last one was under 1 ms ago, so a script that reads many values in
// one step does not service for each.
constexpr auto kPollInterval = std::chrono::milliseconds(1);
// How full an outgoing packet of routed messages gets before it is sent. An unreliable one
// stays within one datagram, since the transport would send a longer one reliably.
constexpr size_t kGuaranteedPacketFill = 16 * 1024;
constexpr size_t kUnreliablePacketFill = 1200;

}  // namespace

CMultiplayer::CMultiplayer(RNetOptions o) : options(o) {}

CMultiplayer::~CMultiplayer() {
  End();
}

// Counts the host too: max_players_ capped at kMaxPlayers, or kMaxPlayers when it is 0. For
// example, 10 gives 10 and 1000 gives 256.
size_t CMultiplayer::MaxMembers() const {
  return max_players_ > 0 ? std::min(size_t(max_players_), kMaxPlayers) : kMaxPlayers;
}

// Linear search by id; null when no member has it.
CMultiplayer::RMember* CMultiplayer::Member(int32_t id) {
  for (RMember& m : members_)
    if (m.player.id == id) return &m;
  return nullptr;
}

// Peer 0 marks entries with no connection of their own here, such as the host's own entry or every
// player a member knows only from the list, so it never matches.
CMultiplayer::RMember* CMultiplayer::MemberByPeer(platform::NetPeer peer) {
  if (peer == 0) return nullptr;
  for (RMember& m : members_)
    if (m.peer == peer) return &m;
  return nullptr;
}

// The outbox is dropped while the member's peer is still known, so nothing queued for it is sent
// afterwards.
void CMultiplayer::RemoveMember(int32_t id) {
  if (RMember* m = Member(id); m && m->peer != 0) outbox_.erase(m->peer);
  std::erase_if(members_, [id](const RMember& m) { return m.player.id == id; });
}

// ---- servicing ----

void CMultiplayer::Service() {
  // Stamped before the early return, so Poll also spaces out calls made outside a session.
  last_poll_ = Clock::now();
  if (session_ == kSessionNone) return;
  platform::NetEvent e;
  // At most kMaxEventsPerService events per call; the rest stay queued in the transport.
  for (int i = 0; i < kMaxEventsPerService && net_.Service(e); ++i) HandleEvent(e);
  AnswerProbes();
  CheckTimeouts();
  FlushOutboxes();
  // Then the transport sends everything queued during this round.
  net_.Flush();
}

void CMultiplayer::Poll() {
  if (Clock::now() - last_poll_ < kPollInterval) return;
  Service();
}

void CMultiplayer::HandleEvent(platform::NetEvent& e) {
  using platform::NetEventType;
  switch (e.type) {
    case NetEventType::kConnect:
      // A member's only outgoing connection is to its host. When it comes up, a held id means a
      // rejoin after migration, and no id means a first join.
      if (!is_host_ && e.peer == host_peer_) {
        host_connected_ = true;
        // After a migration the member reintroduces itself; a joiner sends its request.
        if (my_id_ != 0)
          net_.Send(host_peer_, RejoinPacket(token_, my_id_), true);
        else
          net_.Send(host_peer_, JoinPacket(join_guid_, join_token_, join_name_), true);
        return;
      }
      // Someone connecting in: a joiner (host) or a member rejoining early (a member that
      // will become host). Anything else is refused at once.
      if ((is_host_ || migrate_) && pending_.size() + members_.size() < MaxMembers() + 16)
        pending_[e.peer] = RPending{Clock::now(), e.address, 0};
      else
        net_.DisconnectNow(e.peer);
      return;
    case NetEventType::kDisconnect:
      // A disconnect clears the peer from pending_ and the outboxes. Only a host announces a
      // member leaving, and a member treats its host's disconnect as losing the host.
      pending_.erase(e.peer);
      outbox_.erase(e.peer);
      if (is_host_) {
        if (RMember* m = MemberByPeer(e.peer)) {
          const int32_t id = m->player.id;
          RemoveMember(id);
          ToAllMembers(LeftPacket(id), true);
        }
      } else if (e.peer == host_peer_) {
        HostLost();
      }
      return;
    case NetEventType::kReceive:
      // Pending connections go to HostReceive even on a member, so a member that may become host
      // can record early rejoins.
      if (is_host_ || pending_.count(e.peer))
        HostReceive(e.peer, e.address, e.data, e.reliable);
      else
        ClientReceive(e.peer, e.data);
      return;
    default:
      return;
  }
}

void CMultiplayer::HostReceive(platform::NetPeer peer, const platform::NetAddress& from,
                               std::span<const uint8_t> data, bool reliable) {
  // Decodes into the one reused packet, so routed records keep their storage from one packet to
  // the next.
  RPacket& p = incoming_;
  const bool ok = ReadPacket(data, p);
  // Only a host looks peers up as members; on a member, pending peers go on to the pending checks.
  if (RMember* m = is_host_ ? MemberByPeer(peer) : nullptr) {
    // A member only sends; anything else from it is ignored.
    if (ok && p.type == kPacketSend) {
      const int32_t sender = m->player.id;
      for (const RRouted& r : p.routed) HostForward(sender, r.player, r.payload, reliable);
    }
    return;
  }
  auto pending = pending_.find(peer);
  if (pending == pending_.end()) {
    net_.DisconnectNow(peer);
    return;
  }
  if (ok && p.type == kPacketJoin && is_host_) {
    Admit(peer, from, p);
  } else if (ok && p.type == kPacketRejoin && p.token == token_) {
    if (is_host_) {
      if (!Rejoin(peer, from, p.player)) {
        pending_.erase(pending);
        net_.DisconnectNow(peer);
      }
    } else {
      pending->second.rejoin_id = p.player;  // kept until this side knows the host is gone
    }
  } else {
    // Anything else from a pending connection, a malformed packet included, ends it.
    pending_.erase(pending);
    net_.DisconnectNow(peer);
  }
}

// The pending entry goes first in every case. Refusals are sent reliably, followed by a delayed
// disconnect so the reason arrives. An admitted joiner gets the next id, its welcome lists every
// member including itself, and the other members are told about it.
void CMultiplayer::Admit(platform::NetPeer peer, const platform::NetAddress& from,
                         const RPacket& join) {
  pending_.erase(peer);
  if (join.guid != options.guid || join.token != token_) {
    net_.Send(peer, RefusePacket(kRefuseWrongSession), true);
    net_.DisconnectLater(peer);
    return;
  }
  if (members_.size() >= MaxMembers() || next_id_ <= 0) {
    net_.Send(peer, RefusePacket(kRefuseFull), true);
    net_.DisconnectLater(peer);
    return;
  }
  RMember m;
  m.player = RPlayer{next_id_++, CutName(join.name), from.host, from.port};
  m.peer = peer;
  members_.push_back(m);
  RWelcome w;
  w.your_id = m.player.id;
  w.host_id = my_id_;
  w.next_id = next_id_;
  w.token = token_;
  w.migrate = migrate_;
  w.session_name = session_name_;
  for (const RMember& each : members_) w.players.push_back(each.player);
  net_.Send(peer, WelcomePacket(w), true);
  // The new member is skipped because its welcome already lists it.
  ToAllMembers(JoinedPacket(m.player), true, m.player.id);
}

// Claims a member that BecomeHost marked as awaiting_rejoin, and only when the connection comes
// from the host and port stored for it; that member's entry then takes over this peer.
bool CMultiplayer::Rejoin(platform::NetPeer peer, const platform::NetAddress& from, int32_t id) {
  RMember* m = Member(id);
  // Only a member this host waits for, from the address it was seen at.
  if (!m || !m->awaiting_rejoin || m->player.host != from.host || m->player.port != from.port)
    return false;
  pending_.erase(peer);
  m->peer = peer;
  m->awaiting_rejoin = false;
  return true;
}

void CMultiplayer::ClientReceive(platform::NetPeer peer, std::span<const uint8_t> data) {
  if (peer != host_peer_) {
    net_.DisconnectNow(peer);
    return;
  }
  RPacket& p = incoming_;
  if (!ReadPacket(data, p)) return;
  switch (p.type) {
    case kPacketWelcome:
      // Only the first welcome of a join counts; later ones change nothing.
      if (my_id_ == 0 && !join_answered_) {
        join_answered_ = join_accepted_ = true;
        const RWelcome& w = p.welcome;
        my_id_ = w.your_id;
        host_id_ = w.host_id;
        next_id_ = w.next_id;
        token_ = w.token;
        migrate_ = w.migrate;
        session_name_ = w.session_name;
        members_.clear();
        // A player id repeated in the list is kept once, and the list is then sorted by id.
        for (const RPlayer& player : w.players)
          if (!Member(player.id)) members_.push_back(RMember{player, 0, false});
        std::sort(members_.begin(), members_.end(),
                  [](const RMember& a, const RMember& b) { return a.player.id < b.player.id; });
      }
      return;
    case kPacketRefuse:
      if (my_id_ == 0) join_answered_ = true;
      return;
    case kPacketDeliver:
      // Deliveries before the welcome are ignored, and each record is delivered only when its
      // sender is in the member list.
      if (my_id_ == 0) return;
      for (const RRouted& r : p.routed)
        if (Member(r.player)) Deliver(r.player, r.payload);
      return;
    case kPacketJoined:
      if (my_id_ != 0 && !Member(p.joined.id) && members_.size() < kMaxPlayers) {
        members_.push_back(RMember{p.joined, 0, false});
        // next_id_ follows the highest id seen, so a member that later becomes host does not hand
        // out an id already in use.
        next_id_ = std::max(next_id_, p.joined.id + 1);
      }
      return;
    case kPacketLeft:
      // A member never removes itself or the host because of this packet; losing the host goes
      // through HostLost.
      if (p.player != my_id_ && p.player != host_id_) RemoveMember(p.player);
      return;
    default:
      return;
  }
}

// Handles a member losing its host connection. Before a welcome, this only ends the join wait.
// Without migration, only the member's own entry stays. With migration, each member picks the
// lowest id in its list: that member becomes host, the others connect to its stored address, and
// if that connect returns no peer, this runs again for the next candidate.
void CMultiplayer::HostLost() {
  outbox_.erase(host_peer_);
  host_peer_ = 0;
  host_connected_ = false;
  if (my_id_ == 0) {  // a join that did not get through
    join_answered_ = true;
    return;
  }
  RemoveMember(host_id_);
  if (!migrate_) {
    // The session is gone: nobody else can be reached.
    std::erase_if(members_, [this](const RMember& m) { return m.player.id != my_id_; });
    return;
  }
  // The lowest id takes over; every member works it out the same way.
  const RMember* next = nullptr;
  for (const RMember& m : members_)
    if (!next || m.player.id < next->player.id) next = &m;
  if (!next) return;
  host_id_ = next->player.id;
  if (host_id_ == my_id_) {
    BecomeHost();
    return;
  }
  platform::NetAddress address{next->player.host, next->player.port};
  host_peer_ = net_.Connect(address);
  if (host_peer_ == 0) HostLost();
}

// Every other member is marked awaiting_rejoin until it reconnects or kRejoinLimit passes, and
// PlayerFind hides marked members meanwhile. Connections that already sent a rejoin are checked
// now. They are copied first because Rejoin and the failure path both erase from pending_.
void CMultiplayer::BecomeHost() {
  is_host_ = true;
  rejoin_deadline_ = Clock::now() + kRejoinLimit;
  for (RMember& m : members_) m.awaiting_rejoin = m.player.id != my_id_;
  // Searches find the session here from now on (best effort: the port may be taken).
  discovery_.Open(options.port, true, false);
  // Members that got here first.
  std::vector<std::pair<platform::NetPeer, RPending>> early;
  for (const auto& [peer, pending] : pending_)
    if (pending.rejoin_id != 0) early.emplace_back(peer, pending);
  for (const auto& [peer, pending] : early)
    if (!Rejoin(peer, pending.address, pending.rejoin_id)) {
      pending_.erase(peer);
      net_.DisconnectNow(peer);
    }
}

void CMultiplayer::CheckTimeouts() {
  const Clock::time_point now = Clock::now();
  // Connections still pending after kPendingLimit are cut, joiners and early rejoiners alike.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (now - it->second.since > kPendingLimit) {
      net_.DisconnectNow(it->first);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Once the rejoin deadline passes, each member still unclaimed is removed and announced to the
  // rest as left.
  if (is_host_ && now > rejoin_deadline_) {
    std::vector<int32_t> gone;
    for (const RMember& m : members_)
      if (m.awaiting_rejoin) gone.push_back(m.player.id);
    for (int32_t id : gone) {
      RemoveMember(id);
      ToAllMembers(LeftPacket(id), true);
    }
  }
}

// Only a host with an open discovery socket answers. Each valid probe for this game gets back the
// session token, the transport port, the member count and the player limit.
void CMultiplayer::AnswerProbes() {
  if (!is_host_ || !discovery_.IsOpen()) return;
  platform::NetAddress from;
  std::vector<uint8_t> datagram;
  for (int i = 0; i < kMaxProbesPerService && discovery_.Receive(from, datagram, kMaxDatagram);
       ++i) {
    RProbe probe;
    if (!ReadProbe(datagram, probe) || probe.guid != options.guid) continue;
    RSessionReply r;
    r.nonce = probe.nonce;
    r.guid = options.guid;
    r.token = token_;
    r.port = net_.Port();
    r.players = uint16_t(members_.size());
    // A negative limit becomes 0 (no limit), and a limit above 65535 is cut to 65535.
    r.max_players = uint16_t(std::min<size_t>(size_t(std::max(max_players_, 0)), 65535));
    r.name = session_name_;
    discovery_.SendTo(from, ReplyDatagram(r));
  }
}

// ---- players ----

int32_t CMultiplayer::PlayerFind() {
  // Snapshots the members, in list order, into found_ids_ and found_names_. PlayerName, PlayerId,
  // ResolvePlayer and MessageName all read this snapshot, so they reflect the last PlayerFind.
  if (session_ == kSessionNone) return 0;
  Poll();
  found_ids_.clear();
  found_names_.clear();
  for (const RMember& m : members_) {
    if (m.awaiting_rejoin) continue;
    found_ids_.push_back(m.player.id);
    found_names_.push_back(m.player.name);
  }
  return int32_t(found_ids_.size());
}

std::string CMultiplayer::PlayerName(int32_t n) const {
  if (n < 0 || size_t(n) >= found_names_.size()) return "";
  return found_names_[size_t(n)];
}

int32_t CMultiplayer::PlayerId(int32_t n) const {
  if (n < 0 || size_t(n) >= found_ids_.size()) return 0;
  return found_ids_[size_t(n)];
}

// A number is rounded to an id without any membership check. A string is matched exactly against
// the current players' names, the first match wins, and false means no match.
bool CMultiplayer::ResolvePlayer(const RValue& arg, int32_t& id) {
  if (!arg.IsString()) {
    id = RoundInt32(arg.Real());
    return true;
  }
  PlayerFind();
  for (size_t i = 0; i < found_names_.size(); ++i) {
    if (found_names_[i] == arg.String()) {
      id = found_ids_[i];
      return true;
    }
  }
  return false;
}

// ---- data and messages ----

void CMultiplayer::Deliver(int32_t sender, const RPayload& payload) {
  // Messages go to the queue, and one is counted in dropped_ when the queue refuses it; data goes
  // straight into the shared table.
  if (payload.kind == kPayloadMessage)
    dropped_ += queue_.Append(RMessage{sender, payload.id, payload.value, false}) ? 0 : 1;
  else
    data_.Write(payload.id, payload.value);  // an index out of range is dropped
}

// Batches one record into the peer's outbox, one packet for each reliability. The packet is sent
// first when it holds another type or the record would pass the fill limit. For example, an
// unreliable packet of 1190 bytes plus an 18-byte real record makes 1208, over 1200, so it is sent
// and a new one begins. Returns false when the peer is not connected.
bool CMultiplayer::QueueRouted(platform::NetPeer peer, uint8_t type, int32_t player, uint8_t kind,
                               int32_t id, const RValue& value, bool reliable) {
  if (!net_.Connected(peer)) return false;
  std::vector<uint8_t>& packet = outbox_[peer].packet[reliable ? 1 : 0];
  const size_t fill = reliable ? kGuaranteedPacketFill : kUnreliablePacketFill;
  // packet[0] is the type byte that WriteRouted put first.
  if (!packet.empty() && (packet[0] != type || packet.size() + RoutedSize(value) > fill)) {
    net_.Send(peer, packet, reliable);
    packet.clear();
  }
  if (packet.empty())
    WriteRouted(packet, type, player, kind, id, value);
  else
    AppendRouted(packet, player, kind, id, value);
  return true;
}

void CMultiplayer::FlushOutbox(platform::NetPeer peer) {
  auto it = outbox_.find(peer);
  if (it == outbox_.end()) return;
  // Unreliable first, then reliable.
  for (int reliable = 0; reliable < 2; ++reliable) {
    std::vector<uint8_t>& packet = it->second.packet[reliable];
    if (packet.empty()) continue;
    net_.Send(peer, packet, reliable == 1);
    packet.clear();
  }
}

void CMultiplayer::FlushOutboxes() {
  for (auto& [peer, box] : outbox_) FlushOutbox(peer);
}

// Sends one packet to every member with a peer, except the id passed as except and this side
// itself.
void CMultiplayer::ToAllMembers(std::span<const uint8_t> data, bool reliable, int32_t except) {
  for (const RMember& m : members_) {
    if (m.peer == 0 || m.player.id == except || m.player.id == my_id_) continue;
    // What was sent before this packet arrives before it (a player's last messages come
    // before the news that it left).
    FlushOutbox(m.peer);
    net_.Send(m.peer, data, reliable);
  }
}

// Target 0 means everyone: the host delivers to itself and queues one record for each other
// connected member, never echoing back to the sender. A single target gets a record unless it is
// the sender or has no peer.
void CMultiplayer::HostForward(int32_t sender, int32_t target, const RPayload& payload,
                               bool reliable) {
  if (target == my_id_ || target == 0) Deliver(sender, payload);
  if (target == my_id_) return;
  if (target == 0) {
    for (const RMember& m : members_)
      if (m.peer != 0 && m.player.id != sender && m.player.id != my_id_)
        QueueRouted(m.peer, kPacketDeliver, sender, payload.kind, payload.id, payload.value,
                    reliable);
  } else if (RMember* m = Member(target); m && m->peer != 0 && target != sender) {
    QueueRouted(m->peer, kPacketDeliver, sender, payload.kind, payload.id, payload.value, reliable);
  }
}

// A message to oneself is delivered at once without the network. Otherwise the target must be 0 or
// a listed member. A host queues deliver records directly; a member queues one send record for the
// host, which fails until the host connection is up.
bool CMultiplayer::Route(int32_t target, uint8_t kind, int32_t id, const RValue& value,
                         bool guaranteed) {
  if (session_ == kSessionNone || target < 0) return false;
  if (target == my_id_) {
    Deliver(my_id_, RPayload{kind, id, value});
    return true;
  }
  if (target != 0 && !Member(target)) return false;
  if (is_host_) {
    if (target == 0) {
      for (const RMember& m : members_)
        if (m.peer != 0 && m.player.id != my_id_)
          QueueRouted(m.peer, kPacketDeliver, my_id_, kind, id, value, guaranteed);
      return true;
    }
    RMember* m = Member(target);
    // A target with no peer of its own cannot be reached, so routing fails.
    return m->peer != 0 &&
           QueueRouted(m->peer, kPacketDeliver, my_id_, kind, id, value, guaranteed);
  }
  if (!host_connected_) return false;
  return QueueRouted(host_peer_, kPacketSend, target, kind, id, value, guaranteed);
}

// Indices run from 0 to kMaxDataIndex, and data_mode chooses reliability. Route never delivers
// target 0 back to the writer, so the writer's own copy is written here, and only once routing
// accepted it.
bool CMultiplayer::DataWrite(int32_t index, const RValue& value) {
  if (index < 0 || index > kMaxDataIndex) return false;
  if (!Route(0, kPayloadData, index, value, data_mode)) return false;
  data_.Write(index, value);
  return true;
}

RValue CMultiplayer::DataRead(int32_t index) {
  Poll();
  return data_.Read(index);
}

bool CMultiplayer::MessageSend(int32_t player, int32_t id, const RValue& value, bool guaranteed) {
  return Route(player, kPayloadMessage, id, value, guaranteed);
}

// A taken message becomes current_, which MessageName reads; when none is taken, current_ stays as
// it was.
bool CMultiplayer::MessageReceive(int32_t player) {
  Poll();
  RMessage m;
  if (!queue_.Take(player, m)) return false;
  current_ = std::move(m);
  return true;
}

int32_t CMultiplayer::MessageCount(int32_t player) {
  Poll();
  return queue_.Count(player);
}

void CMultiplayer::MessageClear(int32_t player) {
  Poll();
  queue_.Clear(player);
}

// The sender is looked up in the last PlayerFind snapshot; a sender missing from it gives
// "(unknown)".
std::string CMultiplayer::MessageName() const {
  for (size_t i = 0; i < found_ids_.size(); ++i)
    if (found_ids_[i] == current_.sender) return found_names_[i];
  return "(unknown)";
}

}  // namespace bk::mplay
