// Saved games: the stream's writer and reader side by side, the file names, and the
// runtime's save and load.
#include "runtime/Run_Save.h"

#include <new>
#include <stdexcept>

#include "platform/Platform_Files.h"
#include "runtime/Function_Room_Draw.h"
#include "runtime/Room_Draw.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Variable_Main.h"

namespace bk {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSavedLayers = kRoomLayers;
constexpr int32_t kSavedViews = kRoomViews;
// The fewest bytes an instance block and a tile take, so that a count the rest of the
// stream cannot hold is refused before anything is made for it.
constexpr size_t kMinInstanceBytes =
    4 * 4 + 20 * 8 + 4 * 4 + 3 * 4 + 4 + 12 * 4 + 2 * 4 + 4 + 7 * 8 + 4 + 4 + 2 * 8 + 2 * 4 + 4 + 8;
constexpr size_t kMinTileBytes = 2 * 8 + 5 * 4 + 8 + 4 + 2 * 8 + 4 + 8 + 4;

// A flaw found while reading; turned into kDamaged at the top.
struct DamagedSave : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throwing lets a check made deep inside ReadRoom or ReadInstance unwind straight to
// ReadSavedGame's handlers, so a half-read result never reaches the caller.
void Expect(bool ok, const char* what) {
  if (!ok) throw DamagedSave(what);
}

// ---- writer

void WriteInstance(CStream& s, const CInstance& i) {
  // The fields carry no tags: ReadInstance must read them in exactly this order and type, and a
  // field added to one side only shifts everything after it.
  s.WriteInteger(i.id);
  s.WriteInteger(i.sprite_index);
  s.WriteReal(i.image_index);
  s.WriteReal(i.image_speed);
  s.WriteReal(i.image_xscale);
  s.WriteReal(i.image_yscale);
  s.WriteReal(i.image_angle);
  s.WriteReal(i.image_alpha);
  s.WriteInteger(int32_t(i.image_blend));
  s.WriteInteger(i.mask_index);
  for (double v : {i.depth, i.x, i.y, i.xstart, i.ystart, i.xprevious, i.yprevious, i.direction,
                   i.speed, i.friction, i.gravity_direction, i.gravity, i.hspeed, i.vspeed})
    s.WriteReal(v);
  for (int32_t v : {i.bbox_left, i.bbox_right, i.bbox_top, i.bbox_bottom}) s.WriteInteger(v);
  s.WriteBoolean(i.visible);
  s.WriteBoolean(i.solid);
  s.WriteBoolean(i.persistent);
  s.WriteInteger(i.object_index);
  // The alarm count is not stored; both sides take it from the array's own size, so changing that
  // size makes old files unreadable.
  for (int32_t a : i.alarm) s.WriteInteger(a);
  s.WriteBoolean(i.destroyed);
  s.WriteBoolean(i.deactivated);
  s.WriteInteger(i.path_index);
  for (double v :
       {i.path_position, i.path_positionprevious, i.path_speed, i.path_scale, i.path_orientation})
    s.WriteReal(v);
  s.WriteInteger(i.path_endaction);
  s.WriteReal(i.path_xstart);
  s.WriteReal(i.path_ystart);
  s.WriteInteger(i.timeline_index);
  s.WriteReal(i.timeline_position);
  s.WriteReal(i.timeline_speed);
  s.WriteBoolean(i.timeline_running);
  s.WriteBoolean(i.timeline_loop);
  s.WriteString(i.creation_code);
  // The variable store writes its own format; ReadVariables checks its version on the way back.
  i.variables.Write(s);
}

void WriteRoom(CStream& s, const CRunRoom& room) {
  const CRoom& r = room.settings;
  // A version leads each room block so that ReadRoom can refuse a room of another layout before it
  // builds anything for it.
  s.WriteInteger(kSavedRoomVersion);
  s.WriteString(r.caption);
  s.WriteInteger(r.width);
  s.WriteInteger(r.height);
  s.WriteInteger(r.speed);
  s.WriteBoolean(r.persistent);
  s.WriteInteger(r.background_color);
  s.WriteBoolean(r.draw_background_color);
  s.WriteString(r.creation_code);
  // The count written is the constant, while the loop writes every entry of r.backgrounds; the
  // reader checks the count and then reads one entry for each element of its own array.
  s.WriteInteger(kSavedLayers);
  for (const CBack& b : r.backgrounds) {
    s.WriteBoolean(b.visible);
    s.WriteBoolean(b.foreground);
    s.WriteInteger(b.background);
    s.WriteReal(b.x);
    s.WriteReal(b.y);
    s.WriteBoolean(b.tile_horizontally);
    s.WriteBoolean(b.tile_vertically);
    s.WriteReal(b.x_scale);
    s.WriteReal(b.y_scale);
    s.WriteReal(b.horizontal_speed);
    s.WriteReal(b.vertical_speed);
    s.WriteInteger(b.blend);
    s.WriteReal(b.alpha);
  }
  s.WriteBoolean(r.views_enabled);
  s.WriteInteger(kSavedViews);
  for (const CView& v : r.views) {
    s.WriteBoolean(v.visible);
    for (int32_t n : {v.view_x, v.view_y, v.view_width, v.view_height, v.port_x, v.port_y,
                      v.port_width, v.port_height})
      s.WriteInteger(n);
    s.WriteReal(v.angle);
    for (int32_t n :
         {v.horizontal_border, v.vertical_border, v.horizontal_speed, v.vertical_speed, v.object})
      s.WriteInteger(n);
  }
  // Live instances come first and deactivated ones second; the reader forces the second group's
  // deactivated flag on, whatever was stored.
  s.WriteInteger(room.InstanceCount());
  for (int32_t i = 0; i < room.InstanceCount(); ++i) WriteInstance(s, *room.InstanceAt(i));
  s.WriteInteger(int32_t(room.Deactivated().size()));
  for (const auto& inst : room.Deactivated()) WriteInstance(s, *inst);
  // Each tile takes 80 bytes here: the booleans, like the integers, take four bytes in the stream,
  // which kMinTileBytes adds up field by field.
  s.WriteInteger(int32_t(r.tiles.size()));
  for (const RTile& t : r.tiles) {
    s.WriteReal(t.x);
    s.WriteReal(t.y);
    s.WriteInteger(t.background);
    for (int32_t n : {t.left, t.top, t.width, t.height}) s.WriteInteger(n);
    s.WriteReal(t.depth);
    s.WriteInteger(t.id);
    s.WriteReal(t.x_scale);
    s.WriteReal(t.y_scale);
    s.WriteInteger(t.blend);
    s.WriteReal(t.alpha);
    s.WriteBoolean(t.visible);
  }
}

// ---- reader

void ReadVariables(CStream& s, CVariableList& list) {
  Expect(list.Read(s), "variable store version");
}

std::unique_ptr<CInstance> ReadInstance(CStream& s, const GameResources& res) {
  // The instance is made empty from the resources, and every field below is then read over it in
  // WriteInstance's order.
  auto inst = std::make_unique<CInstance>(&res, 0, -1, 0, 0);
  CInstance& i = *inst;
  i.id = s.ReadInteger();
  i.sprite_index = s.ReadInteger();
  for (double* v : {&i.image_index, &i.image_speed, &i.image_xscale, &i.image_yscale,
                    &i.image_angle, &i.image_alpha})
    *v = s.ReadReal();
  // The colour was written as a signed integer and is cast back, so a blend whose top bit is set
  // survives the round trip.
  i.image_blend = uint32_t(s.ReadInteger());
  i.mask_index = s.ReadInteger();
  for (double* v :
       {&i.depth, &i.x, &i.y, &i.xstart, &i.ystart, &i.xprevious, &i.yprevious, &i.direction,
        &i.speed, &i.friction, &i.gravity_direction, &i.gravity, &i.hspeed, &i.vspeed})
    *v = s.ReadReal();
  for (int32_t* v : {&i.bbox_left, &i.bbox_right, &i.bbox_top, &i.bbox_bottom})
    *v = s.ReadInteger();
  i.visible = s.ReadBoolean();
  i.solid = s.ReadBoolean();
  i.persistent = s.ReadBoolean();
  i.object_index = s.ReadInteger();
  // Events and lists go through the object; one that is gone makes the file unusable here.
  i.object = res.objects.Get(i.object_index);
  Expect(i.object != nullptr, "object does not exist");
  for (int32_t& a : i.alarm) a = s.ReadInteger();
  i.destroyed = s.ReadBoolean();
  i.deactivated = s.ReadBoolean();
  i.path_index = s.ReadInteger();
  for (double* v : {&i.path_position, &i.path_positionprevious, &i.path_speed, &i.path_scale,
                    &i.path_orientation})
    *v = s.ReadReal();
  i.path_endaction = s.ReadInteger();
  i.path_xstart = s.ReadReal();
  i.path_ystart = s.ReadReal();
  i.timeline_index = s.ReadInteger();
  i.timeline_position = s.ReadReal();
  i.timeline_speed = s.ReadReal();
  i.timeline_running = s.ReadBoolean();
  i.timeline_loop = s.ReadBoolean();
  i.creation_code = s.ReadString();
  // Read last, as written; a variable store of another version throws and the whole file counts as
  // damaged.
  ReadVariables(s, i.variables);
  return inst;
}

std::unique_ptr<CRunRoom> ReadRoom(CStream& s, const GameResources& res, const CRoom& def) {
  // The room version is checked before the room object is made.
  Expect(s.ReadInteger() == kSavedRoomVersion, "room version");
  // The room starts from the game's definition of the same index, and the stored settings are then
  // read over it.
  auto room = std::make_unique<CRunRoom>(res, def);
  CRoom& r = room->settings;
  r.caption = s.ReadString();
  r.width = s.ReadInteger();
  r.height = s.ReadInteger();
  r.speed = s.ReadInteger();
  r.persistent = s.ReadBoolean();
  r.background_color = s.ReadInteger();
  r.draw_background_color = s.ReadBoolean();
  r.creation_code = s.ReadString();
  // Both counts must equal the constants, because the loops below read as many entries as the
  // room's own arrays hold and never the stored number.
  Expect(s.ReadInteger() == kSavedLayers, "background count");
  for (CBack& b : r.backgrounds) {
    b.visible = s.ReadBoolean();
    b.foreground = s.ReadBoolean();
    b.background = s.ReadInteger();
    b.x = s.ReadReal();
    b.y = s.ReadReal();
    b.tile_horizontally = s.ReadBoolean();
    b.tile_vertically = s.ReadBoolean();
    b.x_scale = s.ReadReal();
    b.y_scale = s.ReadReal();
    b.horizontal_speed = s.ReadReal();
    b.vertical_speed = s.ReadReal();
    b.blend = s.ReadInteger();
    b.alpha = s.ReadReal();
  }
  r.views_enabled = s.ReadBoolean();
  Expect(s.ReadInteger() == kSavedViews, "view count");
  for (CView& v : r.views) {
    v.visible = s.ReadBoolean();
    for (int32_t* n : {&v.view_x, &v.view_y, &v.view_width, &v.view_height, &v.port_x, &v.port_y,
                       &v.port_width, &v.port_height})
      *n = s.ReadInteger();
    v.angle = s.ReadReal();
    for (int32_t* n : {&v.horizontal_border, &v.vertical_border, &v.horizontal_speed,
                       &v.vertical_speed, &v.object})
      *n = s.ReadInteger();
  }
  // ReadCount weighs the count against the bytes left: with the 368 bytes an instance takes at
  // least, a count of one million needs over 368 MB still to come, or it is refused before any
  // instance is made.
  const int32_t live = s.ReadCount(kMinInstanceBytes);
  for (int32_t k = 0; k < live; ++k) room->AdoptInstance(ReadInstance(s, res));
  const int32_t deactivated = s.ReadCount(kMinInstanceBytes);
  for (int32_t k = 0; k < deactivated; ++k) {
    std::unique_ptr<CInstance> inst = ReadInstance(s, res);
    // Set here so that ApplyActivation moves these instances out of the live list even when the
    // stored flag says otherwise.
    inst->deactivated = true;
    room->AdoptInstance(std::move(inst));
  }
  // The live list keeps its order; the deactivated ones move to their own list in theirs.
  if (deactivated > 0) room->ApplyActivation();
  const int32_t tiles = s.ReadCount(kMinTileBytes);
  // Clearing first drops the definition's tiles, so only the stored tiles remain, each one read
  // over a default tile.
  r.tiles.clear();
  r.tiles.resize(size_t(tiles));
  for (RTile& t : r.tiles) {
    t.x = s.ReadReal();
    t.y = s.ReadReal();
    t.background = s.ReadInteger();
    for (int32_t* n : {&t.left, &t.top, &t.width, &t.height}) *n = s.ReadInteger();
    t.depth = s.ReadReal();
    t.id = s.ReadInteger();
    t.x_scale = s.ReadReal();
    t.y_scale = s.ReadReal();
    t.blend = s.ReadInteger();
    t.alpha = s.ReadReal();
    t.visible = s.ReadBoolean();
  }
  return room;
}

// The last tile id as the next tile_add would continue from it (made concrete if no tile
// was added yet, so the file holds the real counter).
int32_t LastTileId(CRuntime& rt) {
  int32_t& last = rt.RoomDrawing().last_tile_id;
  // A zero counter means no tile_add has run yet; if NextTileId would hand out n, the counter
  // becomes n - 1, so a tile added after a load gets n, as it would have without the save.
  if (last == 0) last = NextTileId(rt) - 1;
  return last;
}

// Roughly the size of the stream, so that it grows once rather than many times over.
size_t EstimatedSize(const CRuntime& rt) {
  // A base of 4096, 4 bytes per globalvar flag and 32 per global variable; each live room adds
  // 2048 plus 80 per tile, and each instance adds 368 plus its creation code and 32 per variable.
  // A wrong guess costs only reallocations.
  size_t size =
      4096 + 4 * rt.script.globalvar_flags.size() + 32 * size_t(rt.script.globals.Count());
  auto instance = [](const CInstance& i) {
    return kMinInstanceBytes + i.creation_code.size() + 32 * size_t(i.variables.Count());
  };
  for (const auto& room : rt.Rooms().slots) {
    if (!room) continue;
    size += 2048 + kMinTileBytes * room->settings.tiles.size();
    for (int32_t i = 0; i < room->InstanceCount(); ++i) size += instance(*room->InstanceAt(i));
    for (const auto& inst : room->Deactivated()) size += instance(*inst);
  }
  return size;
}

}  // namespace

void WriteSavedGame(CRuntime& rt, CStream& s) {
  // The reservation is added to what the stream already holds, so a stream that is not empty keeps
  // room for both.
  s.Bytes().reserve(s.Size() + EstimatedSize(rt));
  const RRunGlobals& g = rt.g;
  // Version and game id come first so that the reader can refuse a foreign file before reading
  // anything else.
  s.WriteInteger(kSavedGameVersion);
  s.WriteInteger(rt.game.game_id);
  s.WriteInteger(g.room);
  s.WriteInteger(g.transition_kind);
  s.WriteInteger(g.score);
  s.WriteInteger(g.lives);
  s.WriteReal(g.health);
  s.WriteInteger(g.cursor_sprite);
  s.WriteInteger(g.cursor_image);
  s.WriteBoolean(g.automatic_draw);
  // The globalvar flags are kept as bytes but stored as the stream's 32-bit bools.
  s.WriteInteger(kGlobalStateVersion);
  rt.script.globals.Write(s);
  // The flag count precedes the flags, and each byte flag becomes a four-byte boolean, which is
  // why the reader counts four bytes a flag.
  s.WriteInteger(int32_t(rt.script.globalvar_flags.size()));
  for (uint8_t flag : rt.script.globalvar_flags) s.WriteBoolean(flag != 0);
  const auto& rooms = rt.Rooms().slots;
  // One presence flag per room slot: a room that is not alive costs four bytes, and slot r is read
  // back as room resource r.
  s.WriteInteger(int32_t(rooms.size()));
  for (const auto& room : rooms) {
    s.WriteBoolean(room != nullptr);
    if (room) WriteRoom(s, *room);
  }
  // The id counters go last, so the instance and tile ids handed out after a load continue from
  // the saved game's.
  s.WriteInteger(g.last_instance_id);
  s.WriteInteger(LastTileId(rt));
}

ESavedGameRead ReadSavedGame(const CRuntime& rt, CStream& s, RSavedGame& out) {
  try {
    // A wrong version or game returns its own result rather than kDamaged, so LoadGame can show a
    // message for each.
    if (s.ReadInteger() != kSavedGameVersion) return ESavedGameRead::kOtherVersion;
    out.game_id = s.ReadInteger();
    if (out.game_id != rt.game.game_id) return ESavedGameRead::kOtherGame;
    out.room = s.ReadInteger();
    out.transition_kind = s.ReadInteger();
    out.score = s.ReadInteger();
    out.lives = s.ReadInteger();
    out.health = s.ReadReal();
    out.cursor_sprite = s.ReadInteger();
    out.cursor_image = s.ReadInteger();
    out.automatic_draw = s.ReadBoolean();
    Expect(s.ReadInteger() == kGlobalStateVersion, "global state version");
    ReadVariables(s, out.globals);
    // Four bytes per flag, as WriteSavedGame stores them.
    const int32_t flags = s.ReadCount(4);
    out.globalvar_flags.resize(size_t(flags));
    for (uint8_t& flag : out.globalvar_flags) flag = s.ReadBoolean() ? 1 : 0;
    const int32_t slots = s.ReadCount(4);
    out.rooms.resize(size_t(slots));
    // Slot r is matched with room resource r; a stored room whose resource no longer exists makes
    // the file damaged.
    for (int32_t r = 0; r < slots; ++r) {
      if (!s.ReadBoolean()) continue;
      const CRoom* def = rt.res.rooms.Get(r);
      Expect(def != nullptr, "room does not exist");
      out.rooms[size_t(r)] = ReadRoom(s, rt.res, *def);
    }
    // Checked once every slot is read: the current room must be in range and stored, or LoadGame
    // would point at an empty slot.
    Expect(out.room >= 0 && out.room < slots && out.rooms[size_t(out.room)],
           "current room not stored");
    out.last_instance_id = s.ReadInteger();
    out.last_tile_id = s.ReadInteger();
    return ESavedGameRead::kOk;
  } catch (const StreamError&) {
  } catch (const DamagedSave&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Stream errors, failed checks and failed allocations all end here; the partly filled result is
  // dropped by the caller.
  return ESavedGameRead::kDamaged;
}

std::string KeySaveFileName(int32_t game_id) {
  // A game id of 42, for example, gives "_save42.sav".
  return "_save" + std::to_string(game_id) + ".sav";
}

std::optional<fs::path> SavedGamePath(const CRuntime& rt, const std::string& fname, bool for_load) {
  std::optional<fs::path> path = platform::GameFilePath(fname);
  const std::string& save_dir = rt.options.save_directory;
  // A plain name has no folder separator and no drive colon; any other name, or an empty one,
  // skips the save folder entirely.
  const bool plain = fname.find_first_of("/\\:") == std::string::npos;
  if (!path || !plain || save_dir.empty() || fname.empty()) return path;
  fs::path other = fs::path(save_dir) / fname;
  // The save folder is preferred only when the working folder cannot be written; otherwise it is
  // the fallback.
  const bool use_save_dir = !platform::FolderWritable(".");
  fs::path chosen = use_save_dir ? other : *path;
  fs::path fallback = use_save_dir ? *path : other;
  std::error_code ec;
  // Only a load falls back: a file saved earlier in the other folder is still found, while a save
  // always goes to the chosen place.
  if (for_load && !fs::exists(chosen, ec) && fs::exists(fallback, ec)) return fallback;
  return chosen;
}

// ---- the runtime's side

bool CRuntime::SaveGame(const std::string& fname) {
  // In secure mode a name with a slash or backslash is refused before anything is written.
  if (options.secure_mode && fname.find_first_of("\\/") != std::string::npos) {
    ReportActionError(script, kMsgSaveSecure + fname, false);
    return false;
  }
  CStream s;
  // The whole stream is built before the path is chosen, and it is handed to ReplaceFileContents
  // only once the path is known.
  WriteSavedGame(*this, s);
  std::optional<fs::path> path = SavedGamePath(*this, fname, false);
  if (!path || path->empty() || !platform::ReplaceFileContents(*path, s.Bytes())) {
    ReportActionError(script, kMsgSaveFailed + fname, false);
    return false;
  }
  return true;
}

bool CRuntime::LoadGame(const std::string& fname) {
  std::optional<fs::path> path = SavedGamePath(*this, fname, true);
  std::error_code ec;
  // No file: nothing happens and the game goes on.
  if (!path || path->empty() || !fs::is_regular_file(*path, ec)) return false;
  std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(*path);
  if (!bytes) {
    ReportActionError(script, kMsgLoadFailed + fname, false);
    return false;
  }
  CStream s(std::move(*bytes));
  RSavedGame saved;
  // Each failure reports and returns before any running state has changed.
  switch (ReadSavedGame(*this, s, saved)) {
    case ESavedGameRead::kOk:
      break;
    case ESavedGameRead::kOtherVersion:
      ReportActionError(script, kMsgSaveOtherVersion, false);
      return false;
    case ESavedGameRead::kOtherGame:
      ReportActionError(script, kMsgSaveOtherGame, false);
      return false;
    case ESavedGameRead::kDamaged:
      ReportActionError(script, kMsgLoadFailed + fname, false);
      return false;
  }
  // All of the file was read: only now does the running state change.
  g.transition_kind = saved.transition_kind;
  g.score = saved.score;
  g.lives = saved.lives;
  g.health = saved.health;
  g.cursor_sprite = saved.cursor_sprite;
  g.cursor_image = saved.cursor_image;
  g.automatic_draw = saved.automatic_draw;
  script.globals = std::move(saved.globals);
  script.globalvar_flags = std::move(saved.globalvar_flags);
  // The old rooms are reset before the slots are replaced by the loaded ones.
  rooms_.Reset();
  rooms_.slots = std::move(saved.rooms);
  g.room = saved.room;
  // The slot is known to be non-null, because ReadSavedGame refused any file whose current room
  // was not stored.
  rooms_.current = rooms_.slots[size_t(saved.room)].get();
  g.last_instance_id = saved.last_instance_id;
  // Restoring the counter lets tile_add continue from the saved game's last tile id.
  RoomDrawing().last_tile_id = saved.last_tile_id;
  // The window takes the loaded room's size; no event runs, the next step goes on from here.
  drop_transition(*this);
  // The room's transition is dropped and the window is resized to the loaded room before the
  // region is updated.
  front_->SetRoomSize(rooms_.current->settings.width, rooms_.current->settings.height, false);
  update_region(*this);
  return true;
}

}  // namespace bk
