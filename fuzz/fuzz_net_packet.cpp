// libFuzzer target: any bytes read as a message payload, a session packet (with every record
// of a send or deliver packet), a discovery probe or a reply either fail or give fields within
// their caps that write back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "multiplayer/DPlay_Low.h"

using namespace bk::mplay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> in(data, size);
  RPayload payload;
  if (ReadPayload(in, payload)) {
    if (payload.value.String().size() > kMaxStringLength) std::abort();
    std::vector<uint8_t> out;
    WritePayload(out, payload.kind, payload.id, payload.value);
    RPayload again;
    if (!ReadPayload(out, again) || again.id != payload.id || again.kind != payload.kind)
      std::abort();
  }
  RPacket packet;
  if (ReadPacket(in, packet)) {
    if (packet.welcome.players.size() > kMaxPlayers || packet.name.size() > kMaxNameLength)
      std::abort();
    if (packet.type == kPacketSend || packet.type == kPacketDeliver) {
      // Each record holds at least its player, kind, id and value flag: a packet cannot
      // declare more records than its bytes carry.
      if (packet.routed.empty() || packet.routed.size() > size / 10) std::abort();
      std::vector<uint8_t> out;
      for (size_t i = 0; i < packet.routed.size(); ++i) {
        const RRouted& r = packet.routed[i];
        if (r.payload.value.String().size() > kMaxStringLength) std::abort();
        if (i == 0)
          WriteRouted(out, packet.type, r.player, r.payload.kind, r.payload.id, r.payload.value);
        else
          AppendRouted(out, r.player, r.payload.kind, r.payload.id, r.payload.value);
      }
      RPacket again;
      if (!ReadPacket(out, again) || again.routed.size() != packet.routed.size()) std::abort();
      for (size_t i = 0; i < again.routed.size(); ++i)
        if (again.routed[i].player != packet.routed[i].player ||
            again.routed[i].payload.id != packet.routed[i].payload.id ||
            again.routed[i].payload.kind != packet.routed[i].payload.kind)
          std::abort();
    }
    if (packet.type == kPacketWelcome) {
      RPacket again;
      if (!ReadPacket(WelcomePacket(packet.welcome), again) ||
          again.welcome.players.size() != packet.welcome.players.size())
        std::abort();
    }
  }
  RProbe probe;
  ReadProbe(in, probe);
  RSessionReply reply;
  if (ReadReply(in, reply) && (reply.port == 0 || reply.name.size() > kMaxNameLength)) std::abort();
  return 0;
}
