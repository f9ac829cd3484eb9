/*
 * Binds the mplay_ script functions to the CMultiplayer held by the family: each handler reads its
 * arguments, calls the matching method and stores the result in r. The row table gives each script
 * name its argument count and handler. RegisterMultiplayerFunctions passes the family along, so
 * Net recovers it from call.data. MultiplayerOptions builds the options from the game's guid and
 * an optional port taken from the environment.
 */
#include "multiplayer/Function_DPlay.h"

#include <cstdlib>
#include <string>

#include "platform/Platform_Net.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"

namespace bk {

namespace {

using namespace args;

mplay::CMultiplayer& Net(const RFunctionCall& c) {
  // Relies on c.data being the CMultiplayerFamily given to RegisterMultiplayerFunctions; every
  // handler below reaches the network through this cast.
  return static_cast<CMultiplayerFamily*>(c.data)->net;
}

// Links this runner has no way to make.
void F_mplay_init_none(const RFunctionCall&, RValue& r) {
  // Always gives 0, whatever arguments the link function was called with.
  r.SetReal(0);
}
void F_mplay_init_tcpip(const RFunctionCall& c, RValue& r) {
  // A non-string argument, a number for instance, is passed as "0" and so searches the local
  // network.
  r.SetBool(Net(c).InitTcpip(c.args[0].IsString() ? String(c, 0) : "0"));
}
void F_mplay_connect_status(const RFunctionCall& c, RValue& r) {
  r.SetReal(Net(c).ConnectStatus());
}
void F_mplay_end(const RFunctionCall& c, RValue&) {
  Net(c).End();
}
void F_mplay_ipaddress(const RFunctionCall&, RValue& r) {
  r.SetString(platform::LocalHostAddress());
}

void F_mplay_session_mode(const RFunctionCall& c, RValue&) {
  // Only stores the flag on the CMultiplayer; nothing is sent or created here.
  Net(c).session_mode = Bool(c, 0);
}
void F_mplay_session_create(const RFunctionCall& c, RValue& r) {
  r.SetBool(Net(c).SessionCreate(String(c, 0), Int(c, 1), String(c, 2)));
}
void F_mplay_session_find(const RFunctionCall& c, RValue& r) {
  r.SetReal(Net(c).SessionFind());
}
void F_mplay_session_name(const RFunctionCall& c, RValue& r) {
  r.SetString(Net(c).SessionName(Int(c, 0)));
}
void F_mplay_session_join(const RFunctionCall& c, RValue& r) {
  r.SetBool(Net(c).SessionJoin(Int(c, 0), String(c, 1)));
}
void F_mplay_session_status(const RFunctionCall& c, RValue& r) {
  r.SetReal(Net(c).SessionStatus());
}
void F_mplay_session_end(const RFunctionCall& c, RValue&) {
  Net(c).SessionEnd();
}

void F_mplay_player_find(const RFunctionCall& c, RValue& r) {
  r.SetReal(Net(c).PlayerFind());
}
void F_mplay_player_name(const RFunctionCall& c, RValue& r) {
  r.SetString(Net(c).PlayerName(Int(c, 0)));
}
void F_mplay_player_id(const RFunctionCall& c, RValue& r) {
  r.SetReal(Net(c).PlayerId(Int(c, 0)));
}

void F_mplay_data_write(const RFunctionCall& c, RValue& r) {
  r.SetBool(Net(c).DataWrite(Int(c, 0), c.args[1]));
}
void F_mplay_data_read(const RFunctionCall& c, RValue& r) {
  r = Net(c).DataRead(Int(c, 0));
}
void F_mplay_data_mode(const RFunctionCall& c, RValue&) {
  Net(c).data_mode = Bool(c, 0);
}

void Send(const RFunctionCall& c, RValue& r, bool guaranteed) {
  int32_t player = 0;
  // When the player argument names no found player, r is not set and nothing is sent.
  if (!Net(c).ResolvePlayer(c.args[0], player)) return;
  // Argument 1 is the message id and argument 2 the value; the two send functions differ only in
  // the guaranteed flag.
  r.SetBool(Net(c).MessageSend(player, Int(c, 1), c.args[2], guaranteed));
}
void F_mplay_message_send(const RFunctionCall& c, RValue& r) {
  Send(c, r, false);
}
void F_mplay_message_send_guaranteed(const RFunctionCall& c, RValue& r) {
  Send(c, r, true);
}
void F_mplay_message_receive(const RFunctionCall& c, RValue& r) {
  int32_t player = 0;
  // As in Send, a player name that resolves to nothing leaves r unset and nothing is taken.
  if (Net(c).ResolvePlayer(c.args[0], player)) r.SetBool(Net(c).MessageReceive(player));
}
void F_mplay_message_count(const RFunctionCall& c, RValue& r) {
  int32_t player = 0;
  if (Net(c).ResolvePlayer(c.args[0], player)) r.SetReal(Net(c).MessageCount(player));
}
void F_mplay_message_clear(const RFunctionCall& c, RValue&) {
  int32_t player = 0;
  // A name that does not resolve clears nothing.
  if (Net(c).ResolvePlayer(c.args[0], player)) Net(c).MessageClear(player);
}
void F_mplay_message_id(const RFunctionCall& c, RValue& r) {
  // These four read Current(), the message stored in the CMultiplayer, so calling them again gives
  // the same values until another message is taken.
  r.SetReal(Net(c).Current().id);
}
void F_mplay_message_value(const RFunctionCall& c, RValue& r) {
  r = Net(c).Current().value;
}
void F_mplay_message_player(const RFunctionCall& c, RValue& r) {
  r.SetReal(Net(c).Current().sender);
}
void F_mplay_message_name(const RFunctionCall& c, RValue& r) {
  r.SetString(Net(c).MessageName());
}

// Each row gives the script name, its argument count and its handler. The ipx, modem and serial
// links all use F_mplay_init_none, so they return 0 with their 0, 2 and 5 arguments.
constexpr RFunctionRow kMultiplayerRows[] = {
    {"mplay_init_ipx", 0, F_mplay_init_none},
    {"mplay_init_tcpip", 1, F_mplay_init_tcpip},
    {"mplay_init_modem", 2, F_mplay_init_none},
    {"mplay_init_serial", 5, F_mplay_init_none},
    {"mplay_connect_status", 0, F_mplay_connect_status},
    {"mplay_end", 0, F_mplay_end},
    {"mplay_ipaddress", 0, F_mplay_ipaddress},
    {"mplay_session_mode", 1, F_mplay_session_mode},
    {"mplay_session_create", 3, F_mplay_session_create},
    {"mplay_session_find", 0, F_mplay_session_find},
    {"mplay_session_name", 1, F_mplay_session_name},
    {"mplay_session_join", 2, F_mplay_session_join},
    {"mplay_session_status", 0, F_mplay_session_status},
    {"mplay_session_end", 0, F_mplay_session_end},
    {"mplay_player_find", 0, F_mplay_player_find},
    {"mplay_player_name", 1, F_mplay_player_name},
    {"mplay_player_id", 1, F_mplay_player_id},
    {"mplay_data_write", 2, F_mplay_data_write},
    {"mplay_data_read", 1, F_mplay_data_read},
    {"mplay_data_mode", 1, F_mplay_data_mode},
    {"mplay_message_send", 3, F_mplay_message_send},
    {"mplay_message_send_guaranteed", 3, F_mplay_message_send_guaranteed},
    {"mplay_message_receive", 1, F_mplay_message_receive},
    {"mplay_message_id", 0, F_mplay_message_id},
    {"mplay_message_value", 0, F_mplay_message_value},
    {"mplay_message_player", 0, F_mplay_message_player},
    {"mplay_message_name", 0, F_mplay_message_name},
    {"mplay_message_count", 1, F_mplay_message_count},
    {"mplay_message_clear", 1, F_mplay_message_clear},
};

}  // namespace

// The guid always comes from the game. The port is replaced only when the whole variable parses as
// a base-10 integer in 1..65535: "7000" gives 7000, while "7000x", an empty value, "0" and "70000"
// all keep kDefaultPort.
mplay::RNetOptions MultiplayerOptions(const GameFile& game) {
  mplay::RNetOptions o;
  o.guid = game.game_guid;
  if (const char* text = std::getenv("BKRUN_NET_PORT")) {
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // end == text catches a value with no digits at all, and *end == '\0' catches trailing
    // characters after the number.
    if (end != text && *end == '\0' && port >= 1 && port <= 65535) o.port = uint16_t(port);
  }
  return o;
}

void RegisterMultiplayerFunctions(ScriptState& state, CMultiplayerFamily* family) {
  // Each handler in kMultiplayerRows then receives family as call.data, which is what Net depends
  // on.
  RegisterFunctions(state, kMultiplayerRows, family);
}

}  // namespace bk
