// A small game that uses every record kind, with an empty slot in each resource table.
#pragma once

#include "resources/Game_File.h"

namespace bk::test {

// Fills a w × h image in a checkerboard by the parity of x + y: (0, 0) and (1, 1) get b, while (1,
// 0) and (0, 1) get a.
inline TBitmap32 Checker(int w, int h, uint32_t a, uint32_t b) {
  TBitmap32 image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = (x + y) % 2 ? a : b;
  return image;
}

// Builds an action that runs the function `name` with two arguments, "4" and "other", and sets its
// relative and applies-to fields so a round trip has them to compare.
inline CAction FunctionAction(const std::string& name) {
  CAction a;
  a.library_id = 1;
  a.action_id = 101;
  a.kind = 0;
  a.use_relative = true;
  a.use_applies_to = true;
  a.execution_type = kExecuteFunction;
  a.function_name = name;
  a.argument_count = 2;
  a.argument_kinds[0] = 0;
  a.argument_kinds[1] = 2;
  a.applies_to = -1;
  a.relative = true;
  a.arguments[0] = "4";
  a.arguments[1] = "other";
  return a;
}

// Starts from MinimalGame and adds records of each kind, with AddEmpty slots before, between or
// after them. Index references further down, such as wall.sprite = 2 and room object 2, depend on
// the order of these Add and AddEmpty calls.
inline GameFile RichGame() {
  GameFile game = MinimalGame();
  game.game_id = 4242;
  // Only one byte of the GUID is set, so a reader that dropped or shifted the GUID bytes would
  // show up.
  game.game_guid[3] = 7;
  GameResources& res = game.resources;

  CSound sound;
  sound.kind = kSoundBackground;
  sound.file_type = ".wav";
  sound.file_name = "beep.wav";
  sound.data = std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 1, 2};
  sound.effects = 3;
  sound.volume = 0.75;
  sound.pan = -0.5;
  sound.preload = false;
  // The empty slot comes first, so snd_beep does not sit at the first index of the sound table.
  res.sounds.AddEmpty();
  res.sounds.Add("snd_beep", sound);

  CSprite sprite;
  sprite.origin_x = 3;
  sprite.origin_y = 4;
  sprite.images = {Checker(5, 4, 0xFF102030, 0x00000000), Checker(5, 4, 0x80FFFFFF, 0xFF000000)};
  sprite.separate_masks = true;
  // Masks are computed only after the images and separate_masks are set, since they are derived
  // from both.
  sprite.ComputeMasks();
  res.sprites.Add("spr_ball", sprite);
  res.sprites.AddEmpty();
  CSprite shared = sprite;
  shared.separate_masks = false;
  shared.ComputeMasks();
  // The box must be set after ComputeMasks, which would otherwise overwrite it.
  shared.masks[0].bbox = {1, 0, 3, 2};  // a box that differs from what the alpha gives
  res.sprites.Add("spr_shared", shared);

  CBackground back;
  // A wide, short image: 200 × 3.
  back.image = Checker(200, 3, 0xFFFF0000, 0xFF00FF00);
  res.backgrounds.Add("bg_sky", back);

  CPath path;
  path.kind = 1;
  path.closed = false;
  path.precision = 6;
  path.points = {{0, 0, 100}, {10.5, -3.25, 50}};
  res.paths.Add("path_a", path);

  CScript script;
  script.source = "return argument0 + 1;";
  // Leaves an empty script slot ahead of scr_inc.
  res.scripts.AddEmpty();
  res.scripts.Add("scr_inc", script);

  CFont font;
  font.font_name = "Sans";
  font.size = 10;
  font.bold = true;
  font.first = 65;
  font.last = 66;
  font.glyphs[65] = {0, 0, 3, 5, 4, 0};
  font.glyphs[66] = {4, 0, 3, 5, 4, 1};
  // Glyph 200 lies beyond last (66), so a writer that saved only first..last would lose it.
  font.glyphs[200] = {9, 9, 9, 9, 9, 9};  // outside first..last, still kept
  font.sheet_width = 8;
  font.sheet_height = 5;
  font.sheet.resize(40);
  // The values i * 6 run from 0 to 234 over the 40 bytes, so the uint8_t cast never wraps and each
  // byte differs.
  for (size_t i = 0; i < font.sheet.size(); ++i) font.sheet[i] = uint8_t(i * 6);
  res.fonts.Add("fnt_main", font);

  CTimeLine timeline;
  // Moment 0 has no actions and moment 30 has one code action, so both an empty and a filled
  // moment are written.
  timeline.moments.push_back({0, {}});
  timeline.moments.push_back({30, {{CAction::CodeAction("x += 1;")}}});
  res.timelines.Add("tl_main", timeline);

  CObject wall;
  wall.solid = true;
  wall.sprite = 2;
  CObject player;
  player.sprite = 0;
  player.depth = -10;
  player.persistent = true;
  player.parent = 0;
  // GetEvent returns the event entry for a type and number, and the action is appended to it;
  // three different event slots get one action each.
  player.GetEvent(0, 0)->actions.push_back(CAction::CodeAction("speed = 2;"));
  player.GetEvent(3, 2)->actions.push_back(FunctionAction("action_move"));
  player.GetEvent(4, 0)->actions.push_back(CAction::CodeAction("move_bounce_all(true);"));
  res.objects.Add("obj_wall", wall);
  res.objects.AddEmpty();
  res.objects.Add("obj_player", player);

  // Edits the room that MinimalGame already holds at index 0, rather than adding a new one.
  CRoom& room = *res.rooms.Get(0);
  room.caption = "First";
  room.creation_code = "global.score = 0;";
  room.backgrounds[0].visible = true;
  room.backgrounds[0].background = 0;
  room.backgrounds[0].stretch = true;
  room.backgrounds[0].x_scale = 3.2;
  room.backgrounds[0].y_scale = 160;
  room.views_enabled = true;
  room.views[0].visible = true;
  room.views[0].object = 2;
  // Each instance lists x, y, object, id and creation code; the second has an empty creation code.
  room.instances = {{32, 48, 2, 100001, "hspeed = 1;"}, {0, 0, 0, 100002, ""}};
  RTile tile;
  tile.x = 16;
  tile.y = 16;
  tile.background = 0;
  tile.width = 8;
  tile.height = 3;
  tile.depth = 1000;
  tile.id = 10000001;
  room.tiles = {tile};
  res.rooms.AddEmpty();
  res.rooms.Add("room_two");
  // Room order skips the empty slot at index 1, listing the first room and room_two at index 2.
  res.room_order = {0, 2};

  CTrigger trigger;
  trigger.name = "trg_low";
  trigger.condition = "y > 100";
  trigger.moment = kTriggerEndStep;
  trigger.constant_name = "ev_low";
  // An empty trigger entry sits before trg_low.
  res.triggers.emplace_back();
  res.triggers.emplace_back(trigger);
  // Names and values are parallel lists, paired by index: MAX_SPEED with "8", TITLE with a quoted
  // string.
  res.constant_names = {"MAX_SPEED", "TITLE"};
  res.constant_values = {"8", "\"Demo\""};

  CDataFile data;
  data.file_name = "level.txt";
  data.second_name = "level.txt";
  data.data_present = true;
  data.data_stored = true;
  data.data = {'1', '2', '3'};
  // The size matches the three bytes of data.
  data.size = 3;
  data.export_kind = kExportTemp;
  data.overwrite = true;
  res.included_files.push_back(data);

  CExtensionPackage package;
  package.name = "Tools";
  package.folder_name = "tools";
  package.data_seed = 99;
  // A library file carrying one function and one constant, nested inside the package.
  CExtensionFile lib;
  lib.file_name = "tools.so";
  lib.kind = kExtensionLibrary;
  lib.content = {1, 2, 3, 4};
  CExtensionFunction fn;
  fn.name = "tool_add";
  fn.external_name = "add";
  fn.argument_count = 2;
  fn.result_type = 1;
  lib.functions.push_back(fn);
  lib.constants.push_back({"TOOL_MAX", "10"});
  package.files.push_back(lib);
  res.extensions.push_back(package);

  res.game_information.text = "{\\rtf1 Help}";
  res.library_init_code = {"// init"};
  return game;
}

// Writes the game and reads it back; fails the test on anything but a clean read.
inline GameFile ReadBack(const GameFile& game) {
  CStream file(WriteGameFile(game));
  GameFile out;
  ReadResult result = ReadGameFile(file, out);
  // Any result other than kOk throws, which fails the calling test.
  if (result != ReadResult::kOk) throw StreamError("the written game did not read back");
  return out;
}

}  // namespace bk::test
