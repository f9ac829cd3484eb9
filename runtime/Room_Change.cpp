// Game start and end, entering and leaving rooms, persistent rooms and instances, and the
// room order.
#include <algorithm>
#include <chrono>

#include "graphics/Function_Graphics.h"
#include "runtime/Room_Draw.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Variable_Main.h"

namespace bk {

void CRuntime::StartGame() {
  // StartGame works in a fixed order: event lists, ids, globals, draw state, seed, room slots,
  // families, library code, extensions, cursor, then the first room.
  BuildEventLists();
  // Ids continue after every id placed in a room, so a new instance never takes one.
  for (int32_t r = 0; r < res.rooms.Count(); ++r)
    if (const CRoom* room = res.rooms.Get(r))
      for (const RRoomInstance& ri : room->instances)
        g.last_instance_id = std::max(g.last_instance_id, ri.id);
  ResetGlobals(script);
  g.score = 0;
  g.lives = -1;
  g.cursor_sprite = -1;
  g.cursor_image = 0;
  g.transition_kind = 0;
  g.pending_room = kPendingNone;
  DrawState().Reset();  // a restarted game draws with the default colour, font and blend
  // A seed from the options makes the random sequence repeat between runs. Otherwise the steady
  // clock count, cut to 32 bits, is used.
  if (options.seed) {
    script.random_seed = *options.seed;
  } else {
    script.random_seed = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  // Gives one empty slot per room, so no room counts as visited after a restart.
  rooms_.Reset(size_t(res.rooms.Count()));
  game_started_ = true;
  for (IRuntimeFamily* family : families_) family->GameStart(*this);
  // If the library init code fails, the game returns without entering a room and leaves the
  // pending room as it is.
  if (!RunLibraryInitCode()) return;
  if (!InitializeExtensions()) {
    g.pending_room = kPendingErrorEnd;
    return;
  }
  ShowSystemCursor(game.settings.ShowCursor);
  // The first entry of the room order must name an existing room. An empty order is reported as
  // room 0.
  if (res.room_order.empty() || !RoomExists(res.room_order[0])) {
    ShowError(
        script,
        "Unexisting room number: " + std::to_string(res.room_order.empty() ? 0 : res.room_order[0]),
        true);
    g.pending_room = kPendingErrorEnd;
    return;
  }
  EnterRoom(res.room_order[0], true);
}

void CRuntime::EndGame() {
  if (!game_started_) return;
  // Leaves the current room with game_end set, so Game End events run before the extensions are
  // finalized and the families are told.
  if (rooms_.current) LeaveRoom(true);
  rooms_.Reset();
  FinalizeExtensions();
  for (IRuntimeFamily* family : families_) family->GameEnd(*this);
  ShowSystemCursor(true);
  game_started_ = false;
}

void CRuntime::LeaveRoom(bool game_end) {
  if (!rooms_.current) return;
  // The picture of the room as it is left, for the transition into the next one.
  prepare_transition(*this);
  // Destroyed instances are removed before Room End runs and before the persistent instances are
  // gathered.
  rooms_.current->RemoveDestroyed();
  // The pending room is cleared before Room End and again before Game End, then restored to the
  // saved value. Any room change requested inside those events is therefore dropped, and the
  // target that caused the leave survives.
  const int32_t saved_pending = g.pending_room;
  g.pending_room = kPendingNone;
  PerformEventAll(kEvOther, kOtherRoomEnd);
  g.pending_room = kPendingNone;
  if (game_end) PerformEventAll(kEvOther, kOtherGameEnd);
  g.pending_room = saved_pending;
  rooms_.carried.clear();
  // Each persistent instance that is not destroyed is copied into rooms_.carried. The original is
  // then marked destroyed, so a persistent room does not keep a second copy of it.
  for (int32_t i = 0; i < rooms_.current->InstanceCount(); ++i) {
    CInstance* inst = rooms_.current->InstanceAt(i);
    if (inst->destroyed || !inst->persistent) continue;
    auto copy = std::make_unique<CInstance>(&res, inst->id, inst->object_index, inst->x, inst->y);
    copy->Copy(*inst);
    rooms_.carried.push_back(std::move(copy));
    inst->destroyed = true;
  }
  const int32_t index = g.room;
  // A room that is not persistent loses its slot, so the next visit rebuilds it from its
  // definition and counts as a first visit. The unsigned cast also rejects a negative index.
  if (!rooms_.current->settings.persistent && uint32_t(index) < rooms_.slots.size()) {
    rooms_.slots[size_t(index)].reset();
  }
  rooms_.current = nullptr;
}

bool CRuntime::RunCreationCode(const std::string& text, CInstance* self,
                               const std::string& compile_msg, const std::string& run_msg) {
  // Compiles the text, then runs it with `self` as both self and other. A failure at either stage
  // shows a non-fatal error and returns false. After a run error the error flag is cleared so
  // later code can run.
  CCode code(text, false);
  if (!code.Compile(script)) {
    ShowError(script, compile_msg + "\r" + script.error.text, false);
    return false;
  }
  RValue result;
  if (!Run(script, self, self, code, result)) {
    ShowError(script, run_msg + "\r" + script.error.text, false);
    ClearErrorFlag(script);
    return false;
  }
  return true;
}

void CRuntime::EnterRoom(int32_t index, bool game_start) {
  g.pending_room = kPendingNone;
  input.state.Clear();
  const CRoom* def = res.rooms.Get(index);
  // An unknown index returns before g.room or the current room change. The pending room and the
  // input state are already cleared by then.
  if (!def) return;
  g.room = index;
  std::unique_ptr<CRunRoom>& slot = rooms_.Slot(index);
  const bool visited = slot != nullptr;
  // On a first visit the room is built from its definition, keeping the ids placed in the editor.
  // Their creation code is stored now and run further down.
  if (!visited) {
    slot = std::make_unique<CRunRoom>(res, *def);
    for (const RRoomInstance& ri : def->instances) {
      CInstance* inst = slot->AddInstanceWithId(ri.id, ri.object, ri.x, ri.y);
      inst->creation_code = ri.creation_code;
    }
  }
  rooms_.current = slot.get();
  for (IRuntimeFamily* family : families_) family->RoomStart(*this);
  front_->SetRoomSize(rooms_.current->settings.width, rooms_.current->settings.height, game_start);
  update_region(*this);
  const int32_t carried_count = int32_t(rooms_.carried.size());
  // A carried instance replaces any instance of the room with the same id. It is added under a
  // fresh id and then overwritten by Copy, which brings back the carried id. IdChanged is told the
  // id the room filed it under.
  for (auto& carried : rooms_.carried) {
    for (int32_t i = 0; i < rooms_.current->InstanceCount(); ++i)
      if (rooms_.current->InstanceAt(i)->id == carried->id)
        rooms_.current->InstanceAt(i)->destroyed = true;
    CInstance* inst = rooms_.current->AddInstance(g.last_instance_id, carried->object_index,
                                                  carried->x, carried->y);
    const int32_t new_id = inst->id;
    inst->Copy(*carried);
    rooms_.current->IdChanged(inst, new_id);
  }
  rooms_.carried.clear();
  const std::string room_name = res.rooms.names[size_t(index)];
  if (!visited) {
    // The carried instances sit at the end of the list, so this bound excludes them and they get
    // no second Create event. The bound is fixed before the loop runs.
    const int32_t n = rooms_.current->InstanceCount() - carried_count;
    for (int32_t i = 0; i < n; ++i) {
      CInstance* inst = rooms_.current->InstanceAt(i);
      if (!inst || inst->destroyed) continue;
      // Each instance's creation code runs before its own Create event.
      if (!inst->creation_code.empty()) {
        const std::string where =
            " in creation code for instance " + std::to_string(inst->id) + " in room " + room_name;
        RunCreationCode(inst->creation_code, inst, "COMPILATION ERROR" + where,
                        "EXECUTION ERROR" + where);
      }
      PerformEvent(inst, inst, kEvCreate, 0);
    }
  }
  // Game Start follows every Create event and comes before the room's creation code.
  if (game_start) PerformEventAll(kEvOther, kOtherGameStart);
  if (!visited && !rooms_.current->settings.creation_code.empty()) {
    // The room's creation code runs on the first visit only, with a temporary instance of id 0 as
    // self.
    CInstance temp(&res, 0, 0, 0, 0);
    RunCreationCode(rooms_.current->settings.creation_code, &temp,
                    "COMPILATION ERROR in creation code of room " + room_name,
                    "EXECUTION ERROR in creation code of room " + room_name);
  }
  PerformEventAll(kEvOther, kOtherRoomStart);
  // The first frame is drawn here only when no room change is pending and automatic drawing is on;
  // only then does the transition play.
  if (!Pending() && g.automatic_draw) {
    DrawRoom();
    play_transition(*this);
    g.transition_kind = 0;
  } else {
    // The first frame is not drawn here, so a transition would have no end picture; the
    // screen stays the target of the drawing.
    drop_transition(*this);
  }
}

int32_t CRuntime::RoomOrderPosition(int32_t index) const {
  // A linear search; -1 means the room is not in the order.
  for (size_t i = 0; i < res.room_order.size(); ++i)
    if (res.room_order[i] == index) return int32_t(i);
  return -1;
}

int32_t CRuntime::RoomPrevious(int32_t index) const {
  const int32_t p = RoomOrderPosition(index);
  // Returns -1 for the first room and for rooms outside the order; RoomNext at 522 does the same
  // for the last room.
  return p > 0 ? res.room_order[size_t(p - 1)] : -1;
}

int32_t CRuntime::RoomNext(int32_t index) const {
  const int32_t p = RoomOrderPosition(index);
  return p >= 0 && p + 1 < int32_t(res.room_order.size()) ? res.room_order[size_t(p + 1)] : -1;
}

bool CRuntime::RoomVisited(int32_t index) const {
  return rooms_.Visited(index);
}

void CRuntime::RoomGoto(int32_t index) {
  // Only records the target room. The change itself happens in HandlePending. An unknown index
  // replaces the target with an error end.
  g.pending_room = index;
  if (!RoomExists(index)) {
    ShowError(script, "Unexisting room number: " + std::to_string(index), true);
    g.pending_room = kPendingErrorEnd;
  }
}

void CRuntime::RoomGotoPrevious() {
  const int32_t p = RoomOrderPosition(g.room);
  // p is -1 when the current room is not in the order, so that case reports the same error as the
  // first room.
  if (p <= 0) {
    ShowError(script, "Moving to previous room before the first room.", true);
    g.pending_room = kPendingErrorEnd;
    return;
  }
  RoomGoto(res.room_order[size_t(p - 1)]);
}

void CRuntime::RoomGotoNext() {
  const int32_t p = RoomOrderPosition(g.room);
  if (p < 0 || p + 1 >= int32_t(res.room_order.size())) {
    ShowError(script, "Moving to next room after the last room.", true);
    g.pending_room = kPendingErrorEnd;
    return;
  }
  RoomGoto(res.room_order[size_t(p + 1)]);
}

// A false result means the game should stop. Restart and Load carry on only if no fatal error
// occurred, and any other value is a room index to go to.
bool CRuntime::HandlePending() {
  const int32_t p = g.pending_room;
  if (p == kPendingNone) return true;
  if (p == kPendingEnd || p == kPendingErrorEnd) return false;
  if (p == kPendingRestart) {
    EndGame();
    StartGame();
    return !fatal;
  }
  if (p == kPendingLoad) {
    // The pending room is cleared before LoadGame, so the load request does not fire a second
    // time.
    g.pending_room = kPendingNone;
    input.state.Clear();
    LoadGame(g.load_file_name);
    return !fatal;
  }
  LeaveRoom(false);
  EnterRoom(p, false);
  return true;
}

}  // namespace bk
