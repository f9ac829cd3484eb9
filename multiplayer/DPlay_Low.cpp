/*
 * Encodes and decodes the multiplayer wire formats on top of CStream. The small readers and
 * writers at the top handle bytes, integers, names, guids, payloads and players, and the public
 * builders and readers below combine them. Each builder writes into a fresh stream through Make.
 * Each reader runs inside ReadAll, which turns a StreamError into false and also rejects bytes
 * left over, so a packet parses exactly or not at all. Discovery datagrams begin with a magic,
 * version and type header, while session packets begin with a single type byte.
 */
#include "multiplayer/DPlay_Low.h"

#include <algorithm>

#include "support/Support_Stream.h"

namespace bk::mplay {

namespace {

// Every discovery datagram starts with these four bytes, then the version and the datagram type;
// ReadHeader rejects any mismatch, so unrelated traffic on the discovery port is ignored.
constexpr uint8_t kMagic[4] = {'B', 'K', 'N', 'P'};
// 2: routed packets carry several records; a runner of version 1 would drop them, so the two
// do not find each other.
constexpr uint8_t kVersion = 2;
// The type byte after the header; it is separate from PacketType, which only travels on session
// connections.
enum DatagramType : uint8_t { kDatagramProbe = 1, kDatagramReply = 2 };

void WriteByte(CStream& s, uint8_t b) {
  s.WriteBytes(&b, 1);
}
uint8_t ReadByte(CStream& s) {
  uint8_t b = 0;
  s.ReadBytes(&b, 1);
  return b;
}
// Low byte first: 0x1234 is written as 34 then 12.
void WriteU16(CStream& s, uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  s.WriteBytes(b, 2);
}
uint16_t ReadU16(CStream& s) {
  uint8_t b[2];
  s.ReadBytes(b, 2);
  return uint16_t(b[0] | b[1] << 8);
}
// Goes through the stream's 32-bit integer; the conversion keeps the bit pattern, so 0xFFFFFFFF
// travels as -1 and ReadU32 turns it back.
void WriteU32(CStream& s, uint32_t v) {
  s.WriteInteger(int32_t(v));
}
uint32_t ReadU32(CStream& s) {
  return uint32_t(s.ReadInteger());
}
// Low 32 bits first, then the high 32, matching ReadU64.
void WriteU64(CStream& s, uint64_t v) {
  WriteU32(s, uint32_t(v));
  WriteU32(s, uint32_t(v >> 32));
}
uint64_t ReadU64(CStream& s) {
  const uint64_t lo = ReadU32(s);
  return lo | uint64_t(ReadU32(s)) << 32;
}
// A name: 16-bit length, then the bytes.
void WriteName(CStream& s, std::string_view name) {
  // Cutting before writing keeps the length within 16 bits, since kMaxNameLength is far below
  // 65535, and keeps every written name within what ReadName accepts.
  const std::string cut = CutName(name);
  WriteU16(s, uint16_t(cut.size()));
  s.WriteBytes(cut.data(), cut.size());
}
std::string ReadName(CStream& s) {
  const uint16_t n = ReadU16(s);
  // Checked against both the cap and the bytes left before anything is allocated, so a packet
  // claiming 65535 bytes but holding ten fails at once.
  if (n > kMaxNameLength || n > s.Remaining()) throw StreamError("bad name");
  std::string text(n, '\0');
  s.ReadBytes(text.data(), n);
  return text;
}
void WriteGuid(CStream& s, const Guid& g) {
  s.WriteBytes(g.data(), g.size());
}
Guid ReadGuid(CStream& s) {
  Guid g;
  s.ReadBytes(g.data(), g.size());
  return g;
}

// Strings longer than kMaxStringLength are cut here, so the written length always passes
// ReadPayloadFrom's check; RoutedSize counts the same cut.
void WritePayloadTo(CStream& s, uint8_t kind, int32_t id, const RValue& value) {
  WriteByte(s, kind);
  s.WriteInteger(id);
  WriteByte(s, value.IsString() ? 1 : 0);
  if (value.IsString()) {
    const std::string_view text = value.String().substr(0, kMaxStringLength);
    s.WriteInteger(int32_t(text.size()));
    s.WriteBytes(text.data(), text.size());
  } else {
    s.WriteReal(value.Real());
  }
}

// Only the two payload kinds and a flag of 0 or 1 are accepted; anything else throws, which the
// enclosing ReadAll reports as false.
void ReadPayloadFrom(CStream& s, RPayload& out) {
  out.kind = ReadByte(s);
  if (out.kind != kPayloadData && out.kind != kPayloadMessage) throw StreamError("bad kind");
  out.id = s.ReadInteger();
  const uint8_t is_string = ReadByte(s);
  if (is_string > 1) throw StreamError("bad flag");
  if (is_string) {
    const int32_t n = s.ReadInteger();
    if (n < 0 || size_t(n) > kMaxStringLength || size_t(n) > s.Remaining())
      throw StreamError("bad length");
    // The string is copied from the stream's buffer at the current position and then skipped, once
    // its length is known to fit the remaining bytes.
    out.value.SetString(
        std::string_view(reinterpret_cast<const char*>(s.Data() + s.Position()), size_t(n)));
    s.Skip(size_t(n));
  } else {
    out.value.SetReal(s.ReadReal());
  }
}

void WritePlayer(CStream& s, const RPlayer& p) {
  s.WriteInteger(p.id);
  WriteU32(s, p.host);
  WriteU16(s, p.port);
  WriteName(s, p.name);
}
RPlayer ReadPlayer(CStream& s) {
  RPlayer p;
  p.id = s.ReadInteger();
  // Ids are positive: 0 stands for all players in send records and for no id before a join.
  if (p.id <= 0) throw StreamError("bad id");
  p.host = ReadU32(s);
  p.port = ReadU16(s);
  p.name = ReadName(s);
  return p;
}

void WriteHeader(CStream& s, uint8_t type) {
  s.WriteBytes(kMagic, 4);
  WriteByte(s, kVersion);
  WriteByte(s, type);
}
void ReadHeader(CStream& s, uint8_t type) {
  uint8_t magic[4];
  s.ReadBytes(magic, 4);
  if (!std::equal(magic, magic + 4, kMagic) || ReadByte(s) != kVersion || ReadByte(s) != type)
    throw StreamError("not ours");
}

// Runs a reader over the whole input; false when it throws or leaves bytes over.
template <class Reader>
bool ReadAll(std::span<const uint8_t> in, Reader&& read) {
  try {
    CStream s(in.data(), in.size());
    read(s);
    // A well-formed prefix followed by extra bytes still fails; for example, a probe with one byte
    // appended is rejected.
    return s.Remaining() == 0;
  } catch (const StreamError&) {
    return false;
  }
}

// Runs write on an empty stream and hands back the bytes it produced.
std::vector<uint8_t> Make(auto&& write) {
  CStream s;
  write(s);
  return s.Release();
}

}  // namespace

// Names at or under kMaxNameLength bytes pass unchanged.
std::string CutName(std::string_view name) {
  return std::string(name.substr(0, kMaxNameLength));
}

// Moves out's bytes into a stream, writes after their end and moves them back, so the payload is
// appended to whatever out already held.
void WritePayload(std::vector<uint8_t>& out, uint8_t kind, int32_t id, const RValue& value) {
  CStream s(std::move(out));
  s.Seek(s.Size());
  WritePayloadTo(s, kind, id, value);
  out = s.Release();
}

bool ReadPayload(std::span<const uint8_t> in, RPayload& out) {
  return ReadAll(in, [&](CStream& s) { ReadPayloadFrom(s, out); });
}

// Join: the type, the 16-byte game guid, the 64-bit session token and the player name; Admit
// checks guid and token before admitting.
std::vector<uint8_t> JoinPacket(const Guid& guid, uint64_t token, std::string_view name) {
  return Make([&](CStream& s) {
    WriteByte(s, kPacketJoin);
    WriteGuid(s, guid);
    WriteU64(s, token);
    WriteName(s, name);
  });
}

std::vector<uint8_t> RejoinPacket(uint64_t token, int32_t id) {
  return Make([&](CStream& s) {
    WriteByte(s, kPacketRejoin);
    WriteU64(s, token);
    s.WriteInteger(id);
  });
}

std::vector<uint8_t> RefusePacket(uint8_t reason) {
  return Make([&](CStream& s) {
    WriteByte(s, kPacketRefuse);
    WriteByte(s, reason);
  });
}

// At most kMaxPlayers players are listed, with a 16-bit count; ReadPacket rejects a larger count.
std::vector<uint8_t> WelcomePacket(const RWelcome& w) {
  return Make([&](CStream& s) {
    WriteByte(s, kPacketWelcome);
    s.WriteInteger(w.your_id);
    s.WriteInteger(w.host_id);
    s.WriteInteger(w.next_id);
    WriteU64(s, w.token);
    WriteByte(s, w.migrate ? 1 : 0);
    WriteName(s, w.session_name);
    const size_t n = std::min(w.players.size(), kMaxPlayers);
    WriteU16(s, uint16_t(n));
    for (size_t i = 0; i < n; ++i) WritePlayer(s, w.players[i]);
  });
}

std::vector<uint8_t> JoinedPacket(const RPlayer& player) {
  return Make([&](CStream& s) {
    WriteByte(s, kPacketJoined);
    WritePlayer(s, player);
  });
}

std::vector<uint8_t> LeftPacket(int32_t id) {
  return Make([&](CStream& s) {
    WriteByte(s, kPacketLeft);
    s.WriteInteger(id);
  });
}

// Starts a packet: the type byte, then the first record; QueueRouted later compares that first
// byte to decide whether records can be added.
void WriteRouted(std::vector<uint8_t>& out, uint8_t type, int32_t player, uint8_t kind, int32_t id,
                 const RValue& value) {
  out.push_back(type);
  AppendRouted(out, player, kind, id, value);
}

void AppendRouted(std::vector<uint8_t>& out, int32_t player, uint8_t kind, int32_t id,
                  const RValue& value) {
  CStream s(std::move(out));
  s.Seek(s.Size());
  s.WriteInteger(player);
  WritePayloadTo(s, kind, id, value);
  out = s.Release();
}

// Mirrors AppendRouted: player 4, kind 1, id 4 and flag 1 make 10 bytes, plus 8 for a real, or 4
// plus the cut length for a string; for example, "hello" takes 10 + 4 + 5 = 19 bytes.
size_t RoutedSize(const RValue& value) {
  const size_t head = 4 + 1 + 4 + 1;
  if (!value.IsString()) return head + 8;
  return head + 4 + std::min(value.String().size(), kMaxStringLength);
}

// Reads the type and then exactly that type's fields; an unknown type or any out-of-range field
// fails the whole read, and a false result may leave out partly filled.
bool ReadPacket(std::span<const uint8_t> in, RPacket& out) {
  return ReadAll(in, [&](CStream& s) {
    out.type = ReadByte(s);
    switch (out.type) {
      case kPacketJoin:
        out.guid = ReadGuid(s);
        out.token = ReadU64(s);
        out.name = ReadName(s);
        break;
      case kPacketSend:
      case kPacketDeliver: {
        // The records are read into the ones already there, so a packet reused for the
        // next keeps its storage.
        size_t n = 0;
        // Send and deliver carry at least one record, and records are read until the bytes run
        // out, so a truncated last record fails the whole packet.
        do {
          if (n == out.routed.size()) out.routed.emplace_back();
          RRouted& r = out.routed[n++];
          r.player = s.ReadInteger();
          ReadPayloadFrom(s, r.payload);
        } while (s.Remaining() > 0);
        // Drops records left over from a longer earlier packet read into the same RPacket.
        out.routed.resize(n);
        break;
      }
      case kPacketRejoin:
        out.token = ReadU64(s);
        out.player = s.ReadInteger();
        break;
      case kPacketWelcome: {
        RWelcome& w = out.welcome;
        w.your_id = s.ReadInteger();
        w.host_id = s.ReadInteger();
        w.next_id = s.ReadInteger();
        w.token = ReadU64(s);
        const uint8_t migrate = ReadByte(s);
        if (migrate > 1) throw StreamError("bad flag");
        w.migrate = migrate == 1;
        w.session_name = ReadName(s);
        const uint16_t n = ReadU16(s);
        if (n > kMaxPlayers) throw StreamError("too many players");
        w.players.clear();
        for (uint16_t i = 0; i < n; ++i) w.players.push_back(ReadPlayer(s));
        // Both ids must be positive; the check comes after the player list, so a bad id still
        // fails the read as a whole.
        if (w.your_id <= 0 || w.host_id <= 0) throw StreamError("bad id");
        break;
      }
      case kPacketRefuse:
        out.reason = ReadByte(s);
        break;
      case kPacketJoined:
        out.joined = ReadPlayer(s);
        break;
      case kPacketLeft:
        out.player = s.ReadInteger();
        break;
      default:
        throw StreamError("bad type");
    }
  });
}

// Probe: header, the game's guid, and a nonce that replies must echo.
std::vector<uint8_t> ProbeDatagram(const RProbe& probe) {
  return Make([&](CStream& s) {
    WriteHeader(s, kDatagramProbe);
    WriteGuid(s, probe.guid);
    WriteU32(s, probe.nonce);
  });
}

// The fields are written in the order ReadReply reads them: nonce, guid, token, port, players, max
// players, name.
std::vector<uint8_t> ReplyDatagram(const RSessionReply& r) {
  return Make([&](CStream& s) {
    WriteHeader(s, kDatagramReply);
    WriteU32(s, r.nonce);
    WriteGuid(s, r.guid);
    WriteU64(s, r.token);
    WriteU16(s, r.port);
    WriteU16(s, r.players);
    WriteU16(s, r.max_players);
    WriteName(s, r.name);
  });
}

bool ReadProbe(std::span<const uint8_t> in, RProbe& out) {
  return ReadAll(in, [&](CStream& s) {
    ReadHeader(s, kDatagramProbe);
    out.guid = ReadGuid(s);
    out.nonce = ReadU32(s);
  });
}

bool ReadReply(std::span<const uint8_t> in, RSessionReply& out) {
  return ReadAll(in, [&](CStream& s) {
    ReadHeader(s, kDatagramReply);
    out.nonce = ReadU32(s);
    out.guid = ReadGuid(s);
    out.token = ReadU64(s);
    out.port = ReadU16(s);
    out.players = ReadU16(s);
    out.max_players = ReadU16(s);
    out.name = ReadName(s);
    // A port of 0 is refused, since the searcher will connect to this port.
    if (out.port == 0) throw StreamError("bad port");
  });
}

}  // namespace bk::mplay
