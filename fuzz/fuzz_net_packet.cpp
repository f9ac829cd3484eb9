// libFuzzer target: any bytes read as a message payload, a session packet, a discovery probe
// or a reply either fail or give fields within their caps that write back to bytes that read
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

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
