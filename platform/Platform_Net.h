// The network: IPv4 addresses, a plain datagram socket (session discovery by broadcast) and
// a reliable-UDP host (ENet) whose connections carry the session traffic. Everything is
// non-blocking and serviced by the caller's own thread; nothing here calls back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace bk::platform {

// An IPv4 address (host in network byte order, as it travels) and a port.
struct NetAddress {
  uint32_t host = 0;
  uint16_t port = 0;
  bool operator==(const NetAddress&) const = default;
};

// Looks a host name or dotted address up (IPv4 only). False when it does not resolve.
bool ResolveHost(const std::string& name, NetAddress& out);
// The dotted form of an address ("127.0.0.1").
std::string AddressText(const NetAddress& address);
// The first IPv4 address of this machine's own host name; "" when it has none.
std::string LocalHostAddress();
NetAddress BroadcastAddress(uint16_t port);
NetAddress LoopbackAddress(uint16_t port);

// A non-blocking UDP socket.
class CDatagramSocket {
 public:
  CDatagramSocket() = default;
  ~CDatagramSocket();
  CDatagramSocket(const CDatagramSocket&) = delete;
  CDatagramSocket& operator=(const CDatagramSocket&) = delete;

  // Binds to port (0: any free port) on every interface. `shared` lets several sockets of
  // the machine bind the same port (every one of them hears a broadcast).
  bool Open(uint16_t port, bool shared, bool broadcast);
  void Close();
  bool IsOpen() const { return socket_ >= 0; }
  uint16_t Port() const;
  bool SendTo(const NetAddress& to, std::span<const uint8_t> data);
  // The next waiting datagram into data (at most `limit` bytes; a longer one is dropped).
  // False when none waits.
  bool Receive(NetAddress& from, std::vector<uint8_t>& data, size_t limit);

 private:
  int socket_ = -1;
};

enum class NetEventType { kNone, kConnect, kDisconnect, kReceive };

// A connection is named by a handle that is never reused while the host lives.
using NetPeer = uint32_t;

struct NetEvent {
  NetEventType type = NetEventType::kNone;
  NetPeer peer = 0;
  NetAddress address;         // the peer's
  std::vector<uint8_t> data;  // kReceive: the packet
  bool reliable = false;      // kReceive: the packet came on the reliable channel
};

// A reliable-UDP endpoint: it connects to other hosts and accepts their connections.
// Reliable packets arrive once and in order; unreliable ones may be lost.
class CNetHost {
 public:
  CNetHost() = default;
  ~CNetHost();
  CNetHost(const CNetHost&) = delete;
  CNetHost& operator=(const CNetHost&) = delete;

  // Binds a free port on every interface, for up to `peer_limit` connections, and refuses
  // packets longer than `max_packet`.
  bool Create(size_t peer_limit, size_t max_packet);
  void Destroy();
  bool IsOpen() const { return host_ != nullptr; }
  uint16_t Port() const;

  // Starts connecting; the kConnect event tells when it is up. 0 on failure.
  NetPeer Connect(const NetAddress& address);
  bool Send(NetPeer peer, std::span<const uint8_t> data, bool reliable);
  // Sends what is queued and takes the next event from the socket without waiting;
  // false when nothing is left.
  bool Service(NetEvent& event);
  // Sends what is queued.
  void Flush();
  // Closes once the queued packets are delivered; the kDisconnect event follows.
  void DisconnectLater(NetPeer peer);
  // Drops the connection at once, telling the peer, without an event here.
  void DisconnectNow(NetPeer peer);
  bool Connected(NetPeer peer) const;
  size_t PeerCount() const { return peers_.size(); }

 private:
  void* Find(NetPeer peer) const;
  void* host_ = nullptr;  // ENetHost
  std::unordered_map<NetPeer, void*> peers_;
  NetPeer next_peer_ = 1;
};

}  // namespace bk::platform
