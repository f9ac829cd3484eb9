/*
 * Wraps ENet for the network layer: address helpers, a non-blocking UDP socket, and a reliable
 * host whose connections are handed out as NetPeer numbers. ENet is initialised on the first use
 * by any of them, and each entry point that needs it fails if that failed. CNetHost maps each
 * number to its ENet peer in peers_ and stores the number in the peer's data field, so events
 * coming back from ENet can be translated; a zero data field marks a peer that the map does not
 * know. Service must be called regularly by the owning thread to move traffic and collect events.
 */
#include "platform/Platform_Net.h"

#include <enet/enet.h>
#include <unistd.h>

#include <mutex>

namespace bk::platform {

namespace {

// Send picks the channel by these indexes, and both Create and Connect ask for exactly two
// channels.
constexpr int kChannels = 2;  // 0 reliable, 1 unreliable

bool StartEnet() {
  static std::once_flag once;
  static bool ok = false;
  // Only the first caller initialises; a failure is remembered and never retried.
  std::call_once(once, [] { ok = enet_initialize() == 0; });
  return ok;
}

ENetAddress ToEnet(const NetAddress& a) {
  ENetAddress e;
  e.host = a.host;
  e.port = a.port;
  return e;
}

NetAddress FromEnet(const ENetAddress& e) {
  return NetAddress{e.host, e.port};
}

}  // namespace

bool ResolveHost(const std::string& name, NetAddress& out) {
  if (!StartEnet() || name.empty()) return false;
  ENetAddress e{};
  // Only the host is written; the port in `out` stays as it was.
  if (enet_address_set_host(&e, name.c_str()) != 0) return false;
  out.host = e.host;
  return true;
}

std::string AddressText(const NetAddress& address) {
  char text[64] = {};
  const ENetAddress e = ToEnet(address);
  if (enet_address_get_host_ip(&e, text, sizeof text) != 0) return "";
  return text;
}

std::string LocalHostAddress() {
  char name[256] = {};
  // Passing one byte less keeps a terminating zero even when a long name is cut short.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  NetAddress a;
  if (!ResolveHost(name, a)) return "";
  return AddressText(a);
}

NetAddress BroadcastAddress(uint16_t port) {
  return NetAddress{ENET_HOST_BROADCAST, port};
}

NetAddress LoopbackAddress(uint16_t port) {
  NetAddress a;
  // If resolution fails the host stays 0 from NetAddress's default.
  ResolveHost("127.0.0.1", a);
  a.port = port;
  return a;
}

// ---- datagram socket ----

CDatagramSocket::~CDatagramSocket() {
  Close();
}

bool CDatagramSocket::Open(uint16_t port, bool shared, bool broadcast) {
  // Reopening closes the old socket first, so it is not leaked.
  Close();
  if (!StartEnet()) return false;
  ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (s == ENET_SOCKET_NULL) return false;
  enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
  if (shared) enet_socket_set_option(s, ENET_SOCKOPT_REUSEADDR, 1);
  if (broadcast) enet_socket_set_option(s, ENET_SOCKOPT_BROADCAST, 1);
  ENetAddress a{};
  a.host = ENET_HOST_ANY;
  a.port = port;
  // On a failed bind the new socket is destroyed and socket_ stays -1.
  if (enet_socket_bind(s, &a) != 0) {
    enet_socket_destroy(s);
    return false;
  }
  socket_ = s;
  return true;
}

void CDatagramSocket::Close() {
  if (socket_ >= 0) enet_socket_destroy(socket_);
  socket_ = -1;
}

uint16_t CDatagramSocket::Port() const {
  ENetAddress a{};
  // After binding port 0 this reports the port the system chose.
  if (socket_ < 0 || enet_socket_get_address(socket_, &a) != 0) return 0;
  return a.port;
}

bool CDatagramSocket::SendTo(const NetAddress& to, std::span<const uint8_t> data) {
  if (socket_ < 0) return false;
  ENetBuffer b;
  b.data = const_cast<uint8_t*>(data.data());
  b.dataLength = data.size();
  const ENetAddress a = ToEnet(to);
  // True only when the whole datagram went out in one send.
  return enet_socket_send(socket_, &a, &b, 1) == int(data.size());
}

bool CDatagramSocket::Receive(NetAddress& from, std::vector<uint8_t>& data, size_t limit) {
  if (socket_ < 0) return false;
  // A datagram longer than the limit fails the read (truncated) and is skipped.
  for (int tries = 0; tries < 64; ++tries) {
    data.resize(limit);
    ENetBuffer b;
    b.data = data.data();
    b.dataLength = data.size();
    ENetAddress a{};
    const int n = enet_socket_receive(socket_, &a, &b, 1);
    if (n == 0) break;
    if (n < 0) continue;
    data.resize(size_t(n));
    from = FromEnet(a);
    return true;
  }
  // On false `data` is left empty.
  data.clear();
  return false;
}

// ---- reliable host ----

CNetHost::~CNetHost() {
  Destroy();
}

bool CNetHost::Create(size_t peer_limit, size_t max_packet) {
  Destroy();
  if (!StartEnet()) return false;
  ENetAddress a{};
  a.host = ENET_HOST_ANY;
  a.port = 0;
  // Port 0 lets the system choose; the two zeros leave ENet's bandwidth unlimited.
  ENetHost* h = enet_host_create(&a, peer_limit, kChannels, 0, 0);
  if (!h) return false;
  h->maximumPacketSize = max_packet;
  // Bounds what one peer can make this side hold while its packets wait to be read.
  h->maximumWaitingData = 4 * 1024 * 1024;
  host_ = h;
  return true;
}

void CNetHost::Destroy() {
  if (!host_) return;
  enet_host_destroy(static_cast<ENetHost*>(host_));
  host_ = nullptr;
  peers_.clear();
}

uint16_t CNetHost::Port() const {
  if (!host_) return 0;
  ENetAddress a{};
  if (enet_socket_get_address(static_cast<ENetHost*>(host_)->socket, &a) != 0) return 0;
  return a.port;
}

void* CNetHost::Find(NetPeer peer) const {
  auto it = peers_.find(peer);
  return it == peers_.end() ? nullptr : it->second;
}

NetPeer CNetHost::Connect(const NetAddress& address) {
  if (!host_) return 0;
  const ENetAddress a = ToEnet(address);
  ENetPeer* p = enet_host_connect(static_cast<ENetHost*>(host_), &a, kChannels, 0);
  if (!p) return 0;
  // Numbers start at 1 and only grow, so 0 can mean failure and an unknown peer; storing the
  // number in the peer lets Service map ENet's events back to it.
  const NetPeer id = next_peer_++;
  p->data = reinterpret_cast<void*>(uintptr_t(id));
  peers_[id] = p;
  return id;
}

bool CNetHost::Send(NetPeer peer, std::span<const uint8_t> data, bool reliable) {
  auto* p = static_cast<ENetPeer*>(Find(peer));
  // Only fully connected peers may send; a connection still being set up is refused.
  if (!p || p->state != ENET_PEER_STATE_CONNECTED) return false;
  ENetPacket* packet =
      enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (!packet) return false;
  // If the send fails ENet has not taken the packet, so it is freed here; on success ENet owns it.
  if (enet_peer_send(p, reliable ? 0 : 1, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

bool CNetHost::Service(NetEvent& event) {
  event.type = NetEventType::kNone;
  if (!host_) return false;
  auto* h = static_cast<ENetHost*>(host_);
  for (;;) {
    ENetEvent e;
    const int r = enet_host_service(h, &e, 0);
    if (r <= 0) return false;
    event.address = FromEnet(e.peer->address);
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        NetPeer id = NetPeer(reinterpret_cast<uintptr_t>(e.peer->data));
        // A connection made by Connect already carries its number; an incoming one has a null data
        // field and is given a new number here.
        if (id == 0) {  // a connection coming in
          id = next_peer_++;
          e.peer->data = reinterpret_cast<void*>(uintptr_t(id));
          peers_[id] = e.peer;
        }
        // Sets this peer's minimum and maximum timeouts to 3000 and 10000 ms.
        enet_peer_timeout(e.peer, 0, 3000, 10000);
        event.type = NetEventType::kConnect;
        event.peer = id;
        return true;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const NetPeer id = NetPeer(reinterpret_cast<uintptr_t>(e.peer->data));
        e.peer->data = nullptr;
        // A peer already removed by DisconnectNow, or never known, produces no event and the loop
        // takes the next one.
        if (id == 0 || !peers_.erase(id)) continue;
        event.type = NetEventType::kDisconnect;
        event.peer = id;
        return true;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const NetPeer id = NetPeer(reinterpret_cast<uintptr_t>(e.peer->data));
        // The bytes are copied before the packet is freed, and packets from peers without a number
        // are dropped.
        event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
        event.reliable = (e.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        enet_packet_destroy(e.packet);
        if (id == 0) continue;
        event.type = NetEventType::kReceive;
        event.peer = id;
        return true;
      }
      default:
        continue;
    }
  }
}

void CNetHost::Flush() {
  if (host_) enet_host_flush(static_cast<ENetHost*>(host_));
}

void CNetHost::DisconnectLater(NetPeer peer) {
  // The peer stays in peers_ until its kDisconnect event arrives through Service.
  if (auto* p = static_cast<ENetPeer*>(Find(peer))) enet_peer_disconnect_later(p, 0);
}

void CNetHost::DisconnectNow(NetPeer peer) {
  auto* p = static_cast<ENetPeer*>(Find(peer));
  if (!p) return;
  // Clearing the number and erasing the entry first makes Service discard the disconnect event
  // ENet may still report for this peer.
  p->data = nullptr;
  peers_.erase(peer);
  enet_peer_disconnect_now(p, 0);
}

bool CNetHost::Connected(NetPeer peer) const {
  // False for unknown numbers and for connections not yet up.
  auto* p = static_cast<ENetPeer*>(Find(peer));
  return p && p->state == ENET_PEER_STATE_CONNECTED;
}

}  // namespace bk::platform
