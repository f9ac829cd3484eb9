// The bytes that travel between runners: the payload of every message a game sends (shared
// data and user messages), the session packets carried by the reliable-UDP connections, and
// the discovery datagrams. Integers are little-endian. Every reader checks each length and
// field against the bytes it has and the caps below and fails rather than guess: a peer is
// untrusted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "script/Variable_Class.h"

namespace bk::mplay {

constexpr int32_t kMaxDataIndex = 1000000;
constexpr size_t kMaxStringLength = 32000;  // a longer string value is sent cut
constexpr size_t kMaxNameLength = 1000;     // session and player names
constexpr size_t kMaxPlayers = 256;         // players of one session
constexpr size_t kMaxSessions = 64;         // sessions listed by one search
constexpr size_t kMaxQueue = 4000;          // received messages kept
// The largest session packet: a message, or a welcome listing every player.
constexpr size_t kMaxPacket = 32 + kMaxPlayers * (14 + kMaxNameLength) + kMaxNameLength;
constexpr size_t kMaxDatagram = 64 + kMaxNameLength;

using Guid = std::array<uint8_t, 16>;

// ---- the game's payload ----
enum PayloadKind : uint8_t { kPayloadData = 0, kPayloadMessage = 1 };

struct RPayload {
  uint8_t kind = kPayloadMessage;
  int32_t id = 0;
  RValue value;
};

// kind (1 byte), id (int32), 1 when the value is a string, then the string (int32 length,
// at most kMaxStringLength, then the bytes) or the real (8-byte double).
void WritePayload(std::vector<uint8_t>& out, uint8_t kind, int32_t id, const RValue& value);
bool ReadPayload(std::span<const uint8_t> in, RPayload& out);

// ---- session packets ----
enum PacketType : uint8_t {
  kPacketJoin = 1,      // joiner to host: game guid, session token, player name
  kPacketSend = 2,      // member to host: records of target player (0 all) and payload
  kPacketRejoin = 3,    // member to the new host after the old one left: token, own id
  kPacketWelcome = 65,  // host to joiner: its id, the session and every player
  kPacketRefuse = 66,   // host to joiner: why not
  kPacketDeliver = 67,  // host to member: records of sender and payload
  kPacketJoined = 68,   // host to members: a player came in
  kPacketLeft = 69,     // host to members: a player went
};

enum RefuseReason : uint8_t { kRefuseFull = 1, kRefuseWrongSession = 2 };

struct RPlayer {
  int32_t id = 0;
  std::string name;
  uint32_t host = 0;  // the address the host sees it at (network byte order)
  uint16_t port = 0;
};

struct RWelcome {
  int32_t your_id = 0;
  int32_t host_id = 0;
  int32_t next_id = 0;  // the next id the host would give
  uint64_t token = 0;
  bool migrate = false;
  std::string session_name;
  std::vector<RPlayer> players;
};

// One record of a send or deliver packet: the target (send) or the sender (deliver), and
// the payload.
struct RRouted {
  int32_t player = 0;
  RPayload payload;
};

// A decoded session packet; only the fields of its type are set.
struct RPacket {
  uint8_t type = 0;
  Guid guid{};
  uint64_t token = 0;
  int32_t player = 0;  // id (rejoin, left)
  uint8_t reason = 0;
  std::string name;
  std::vector<RRouted> routed;  // send, deliver: one record or more, in sending order
  RPlayer joined;
  RWelcome welcome;
};

std::vector<uint8_t> JoinPacket(const Guid& guid, uint64_t token, std::string_view name);
std::vector<uint8_t> RejoinPacket(uint64_t token, int32_t id);
std::vector<uint8_t> RefusePacket(uint8_t reason);
std::vector<uint8_t> WelcomePacket(const RWelcome& welcome);
std::vector<uint8_t> JoinedPacket(const RPlayer& player);
std::vector<uint8_t> LeftPacket(int32_t id);
// Send and deliver: the type, then one record or more, each the player and the payload. The
// messages of a step travel together, so a step's many small messages cost the transport a
// few packets rather than one each. WriteRouted appends a packet of one record to out;
// AppendRouted appends one more record to a packet in out.
void WriteRouted(std::vector<uint8_t>& out, uint8_t type, int32_t player, uint8_t kind, int32_t id,
                 const RValue& value);
void AppendRouted(std::vector<uint8_t>& out, int32_t player, uint8_t kind, int32_t id,
                  const RValue& value);
// The bytes AppendRouted adds for value.
size_t RoutedSize(const RValue& value);
bool ReadPacket(std::span<const uint8_t> in, RPacket& out);

// ---- discovery ----
struct RProbe {
  Guid guid{};
  uint32_t nonce = 0;
};
struct RSessionReply {
  uint32_t nonce = 0;
  Guid guid{};
  uint64_t token = 0;
  uint16_t port = 0;  // the host's session port
  uint16_t players = 0;
  uint16_t max_players = 0;  // 0: no limit
  std::string name;
};
std::vector<uint8_t> ProbeDatagram(const RProbe& probe);
std::vector<uint8_t> ReplyDatagram(const RSessionReply& reply);
bool ReadProbe(std::span<const uint8_t> in, RProbe& out);
bool ReadReply(std::span<const uint8_t> in, RSessionReply& out);

// Names are cut to kMaxNameLength bytes.
std::string CutName(std::string_view name);

}  // namespace bk::mplay
