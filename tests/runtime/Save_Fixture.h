// Saved games in tests: a small game of three rooms, the running state as saved-game bytes
// (which names every stored field, so two states compare field by field), and a stream
// writer that builds files by hand in the stored layout.
#pragma once

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Runtime_Fixture.h"
#include "runtime/Run_Save.h"
#include "support/Support_File.h"

namespace bk {

class SaveTest : public RuntimeTest {
 protected:
  SaveTest() {
    game.game_id = 4242;
    a = AddObject("a");
    b = AddObject("b");
    Room(0).persistent = true;
    r1 = AddRoom("room1");
    r2 = AddRoom("room2");
    Room(r1).width = 320;
    Room(r1).height = 200;
    Room(r2).persistent = true;
    Room(r2).width = 800;
    Room(r2).height = 600;
    Place(0, a, 10, 20, 100001);
    Place(0, b, 30, 40, 100002);
    Place(r2, a, 50, 60, 100003);
    Room(0).tiles.push_back(RTile{1, 2, -1, 0, 0, 16, 16, 1000, 10000001, 1, 1, 0xFFFFFF, 1, true});
  }

  // Makes the runtime and starts the game in the first room.
  CRuntime& Start() {
    Make().StartGame();
    return *rt;
  }
  // Carries out a room change at once.
  void Goto(int32_t room) {
    rt->RoomGoto(room);
    rt->HandlePending();
  }
  // The running state as a saved game's bytes.
  std::vector<uint8_t> Snapshot() {
    CStream s;
    WriteSavedGame(*rt, s);
    return s.Bytes();
  }
  std::string File(const std::string& name) const { return (folder / name).string(); }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    return ReadFileBytes(path).value_or(std::vector<uint8_t>{});
  }
  // Loads and returns the error shown, or "" when none was.
  std::string LoadMessage(const std::string& path) {
    state->error.last.clear();
    rt->LoadGame(path);
    return state->error.last;
  }

  int32_t a = -1, b = -1, r1 = -1, r2 = -1;
};

// Gives every stored field of an instance a value of its own, none of them a default.
inline void FillEveryField(CInstance& i, int32_t seed) {
  const double k = seed;
  i.sprite_index = 7 + seed;
  i.image_index = 1.5 + k;
  i.image_speed = 0.25 + k;
  i.image_xscale = 2 + k;
  i.image_yscale = 3 + k;
  i.image_angle = 45 + k;
  i.image_alpha = 0.5;
  i.image_blend = 0x123456u + uint32_t(seed);
  i.mask_index = 9 + seed;
  i.depth = -5 - k;
  i.x = 11 + k;
  i.y = 12 + k;
  i.xstart = 13 + k;
  i.ystart = 14 + k;
  i.xprevious = 15 + k;
  i.yprevious = 16 + k;
  i.direction = 17 + k;
  i.speed = 18 + k;
  i.friction = 19 + k;
  i.gravity_direction = 20 + k;
  i.gravity = 21 + k;
  i.hspeed = 22 + k;
  i.vspeed = 23 + k;
  i.bbox_left = 24 + seed;
  i.bbox_right = 25 + seed;
  i.bbox_top = 26 + seed;
  i.bbox_bottom = 27 + seed;
  i.visible = false;
  i.solid = true;
  i.persistent = true;
  for (int32_t n = 0; n < kAlarmCount; ++n) i.alarm[size_t(n)] = 30 + n + seed;
  i.path_index = 3 + seed;
  i.path_position = 0.25;
  i.path_positionprevious = 0.125;
  i.path_speed = 4 + k;
  i.path_scale = 5 + k;
  i.path_orientation = 90 + k;
  i.path_endaction = 2;
  i.path_xstart = 100 + k;
  i.path_ystart = 200 + k;
  i.timeline_index = 6 + seed;
  i.timeline_position = 7.5 + k;
  i.timeline_speed = 2.5 + k;
  i.timeline_running = true;
  i.timeline_loop = true;
  i.creation_code = "x = " + std::to_string(seed);
  i.variables.Set(kFirstUserVariable + 1, 0, RValue(k));
  i.variables.Set(kFirstUserVariable + 2, 32000 * 2 + 3, RValue("cell"));
}

// Writes a stream in the stored layout, field by field, and remembers named positions so a
// test can damage one field.
struct LayoutWriter {
  CStream s;
  std::map<std::string, size_t> at;
  LayoutWriter& I(int32_t v) {
    s.WriteInteger(v);
    return *this;
  }
  LayoutWriter& R(double v) {
    s.WriteReal(v);
    return *this;
  }
  LayoutWriter& B(bool v) {
    s.WriteBoolean(v);
    return *this;
  }
  LayoutWriter& S(const std::string& v) {
    s.WriteString(v);
    return *this;
  }
  LayoutWriter& Mark(const std::string& name) {
    at[name] = s.Position();
    return *this;
  }
  // A value record: kind, real, string (both always written).
  LayoutWriter& Value(const RValue& v) {
    return I(v.Kind()).R(v.Real()).S(std::string(v.String()));
  }
  // Overwrites the 32-bit integer at a named position.
  void Poke(const std::string& name, int32_t v) { std::memcpy(s.Data() + at.at(name), &v, 4); }
};

// One instance block with values of its own (seed) of object `object`.
inline void WriteInstanceBlock(LayoutWriter& w, int32_t id, int32_t object, int32_t seed,
                               bool deactivated, const std::string& mark = "") {
  const double k = seed;
  w.I(id).I(-1);                                    // id, sprite_index
  w.R(0.5 + k).R(1).R(1).R(1).R(0).R(1);            // image_index .. image_alpha
  w.I(0xFFFFFF).I(-1);                              // image_blend, mask_index
  w.R(-k).R(10 + k).R(20 + k).R(1).R(2).R(3).R(4);  // depth, x, y, starts, previous
  w.R(90).R(0).R(0.5).R(270).R(0.25).R(0).R(0);     // direction .. vspeed
  w.I(-100000).I(-100000).I(-100000).I(-100000);    // bbox left, right, top, bottom
  w.B(true).B(false).B(false);                      // visible, solid, persistent
  if (!mark.empty()) w.Mark(mark);
  w.I(object);
  for (int n = 0; n < 12; ++n) w.I(n == 4 ? 40 + seed : -1);  // alarms
  w.B(false).B(deactivated);                                  // destroyed, deactivated
  w.I(-1).R(0.5).R(0.25).R(2).R(1).R(0).I(1).R(7).R(8);       // path fields
  w.I(-1).R(3).R(1).B(false).B(true);                         // time line fields
  w.S("");                                                    // creation code
  w.I(440).I(1).I(100100).Value(RValue(k)).I(0);              // local variables
}

// A whole file in the stored layout for SaveTest's game (three rooms; rooms 0 and 2 stored,
// room 2 current), with the positions of the fields the damage tests change.
inline LayoutWriter LayoutFile(int32_t game_id, int32_t object) {
  LayoutWriter w;
  w.Mark("version").I(540).Mark("game_id").I(game_id).Mark("room").I(2);
  w.I(1).I(10).I(2).R(55.5).I(-1).I(3).B(true);  // transition, score, lives, health, cursor, draw
  w.I(700).I(440).I(2);
  w.I(100005).Value(RValue(1.5)).I(0);
  w.I(100006).Value(RValue("s")).Mark("rows").I(2).I(0).I(1).Value(RValue("x"));
  w.Mark("flag_count").I(3).B(false).B(true).B(false);
  w.Mark("slot_count").I(3);
  auto room = [&](const std::string& caption, int32_t width, int32_t first_id) {
    w.B(true).Mark(caption + "_version").I(540).S(caption).I(width).I(480).I(30).B(true);
    w.I(0x102030).B(true).S("room code").Mark(caption + "_backgrounds").I(8);
    for (int n = 0; n < 8; ++n) {
      w.B(n == 1).B(false).I(-1).R(n).R(0).B(true).B(false).R(1).R(2).R(0.5).R(0).I(0xFFFFFF);
      w.R(1);
    }
    w.B(true).Mark(caption + "_views").I(8);
    for (int n = 0; n < 8; ++n)
      w.B(n == 0).I(n).I(0).I(640).I(480).I(0).I(0).I(640).I(480).R(0).I(32).I(32).I(-1).I(-1).I(
          -1);
    w.Mark(caption + "_live").I(1);
    WriteInstanceBlock(w, first_id, object, first_id - 100000, false, caption + "_object");
    w.Mark(caption + "_deactivated").I(1);
    WriteInstanceBlock(w, first_id + 1, object, 7, true);
    w.Mark(caption + "_tiles").I(1);
    w.R(4).R(5).I(-1).I(0).I(0).I(16).I(16).R(100).I(10000002).R(1).R(1).I(0xFFFFFF).R(1).B(true);
  };
  room("first", 640, 100010);
  w.B(false);
  room("third", 800, 100012);
  w.I(100020).I(10000003);
  return w;
}

}  // namespace bk
