// Games built in memory and run headless by the runtime, with the debug output captured.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/Game_File.h"
#include "runtime/Run_Main.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"
#include "support/Test_Folder.h"

namespace bk {

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() {
    game = MinimalGame();
    game.settings.DisplayErrors = false;
  }

  GameResources& Res() { return game.resources; }

  test::TestFolder folder;  // this test's own scratch folder

  int32_t AddObject(const std::string& name, int32_t parent = -1) {
    CObject o;
    o.parent = parent;
    Res().objects.Add(name, o);
    return Res().objects.Count() - 1;
  }
  CAction& AddCode(int32_t object, int32_t type, int32_t number, const std::string& code) {
    CEvent* e = Res().objects.Get(object)->GetEvent(type, number);
    e->actions.push_back(CAction::CodeAction(code));
    return e->actions.back();
  }
  CAction& AddAction(int32_t object, int32_t type, int32_t number, const CAction& a) {
    CEvent* e = Res().objects.Get(object)->GetEvent(type, number);
    e->actions.push_back(a);
    return e->actions.back();
  }
  int32_t AddRoom(const std::string& name) {
    Res().rooms.Add(name);
    Res().room_order.push_back(Res().rooms.Count() - 1);
    return Res().rooms.Count() - 1;
  }
  CRoom& Room(int32_t index) { return *Res().rooms.Get(index); }
  void Place(int32_t room, int32_t object, double x, double y, int32_t id,
             const std::string& creation = "") {
    Room(room).instances.push_back(RRoomInstance{x, y, object, id, creation});
  }
  // A sprite of `images` opaque w×h images (solid masks) with the given origin and box.
  int32_t AddSprite(int w, int h, int ox, int oy, RRect box, int images = 1) {
    CSprite s;
    s.origin_x = ox;
    s.origin_y = oy;
    for (int i = 0; i < images; ++i) s.images.emplace_back(w, h, 0xFFFFFFFFu);
    s.ComputeMasks();
    s.bbox = box;
    Res().sprites.Add("spr" + std::to_string(Res().sprites.Count()), s);
    return Res().sprites.Count() - 1;
  }

  // The options a test runtime starts from: seeded, `frames` steps, the test's input.
  RRuntimeOptions Options(int64_t frames = -1) const {
    RRuntimeOptions o;
    o.frames = frames;
    o.seed = 1;
    o.input = input;
    return o;
  }
  // Makes the runtime with a fresh language state and prepares the code; the game does not
  // start yet. `families`, when given, makes and registers the test's function families
  // before any code compiles (the previous runtime is gone by then).
  CRuntime& MakeWith(const RRuntimeOptions& o,
                     const std::function<void(CRuntime&)>& families = {}) {
    rt.reset();
    state = std::make_unique<ScriptState>();
    state->log_path = (folder / "game_errors.log").string();
    rt = std::make_unique<CRuntime>(game, *state, o);
    rt->output = [this](const std::string& line) { out.push_back(line); };
    if (families) families(*rt);
    EXPECT_TRUE(rt->PrepareCode());
    return *rt;
  }
  CRuntime& Make(int64_t frames = -1) { return MakeWith(Options(frames)); }
  // As MakeWith, with one family that is made from the runtime and registers itself.
  template <class Family>
  CRuntime& MakeWithFamily(std::unique_ptr<Family>& family, const RRuntimeOptions& o) {
    return MakeWith(o, [&family](CRuntime& r) {
      family = std::make_unique<Family>(r);
      family->Register();
      r.AddFamily(family.get());
    });
  }
  // Runs the whole game for `frames` steps; returns the exit status.
  int Play(int64_t frames) { return Make(frames).RunGame(); }
  // Runs a program with `self` (default: the runtime's temporary instance) as self and
  // other; returns the `return` value or "ERROR: " + the error text.
  RValue Exec(const std::string& text, CInstance* self = nullptr) {
    CCode code(text, false);
    if (!code.Compile(*state)) return RValue("ERROR: " + state->error.text);
    if (!self) self = rt->TemporaryRunInstance();
    RValue result;
    if (!bk::Run(*state, self, self, code, result)) return RValue("ERROR: " + state->error.text);
    return result;
  }
  std::string Output(const std::string& separator = " ") const {
    std::string s;
    for (size_t i = 0; i < out.size(); ++i) s += (i ? separator : "") + out[i];
    return s;
  }

  GameFile game;
  std::vector<RInputEvent> input;
  std::vector<std::string> out;
  // A fresh language state for every runtime (the runtime registers its tables into it).
  std::unique_ptr<ScriptState> state;
  std::unique_ptr<CRuntime> rt;
};

}  // namespace bk
