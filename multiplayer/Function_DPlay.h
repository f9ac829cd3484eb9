// The multiplayer family: the mplay_ functions and the state behind them. The network is
// serviced once a step, after the End Step events, on the game's own thread; the session
// and the connection end when the family goes.
#pragma once

#include <cstdint>

#include "multiplayer/DPlay_Main.h"
#include "runtime/Run_Main.h"

namespace bk {

class ScriptState;

class CMultiplayerFamily final : public IRuntimeFamily {
 public:
  explicit CMultiplayerFamily(mplay::RNetOptions options) : net(options) {}
  void StepEnd(CRuntime&) override { net.Service(); }

  mplay::CMultiplayer net;
};

// The options of a game: its guid, and the discovery port from BKRUN_NET_PORT (1..65535)
// or the default.
mplay::RNetOptions MultiplayerOptions(const GameFile& game);

// Registers every mplay_ function; `family` reaches the handlers as call.data.
void RegisterMultiplayerFunctions(ScriptState& state, CMultiplayerFamily* family);

}  // namespace bk
