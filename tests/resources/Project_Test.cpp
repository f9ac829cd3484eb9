// The project format: a game written as a project and packed again is the same file;
// hand-written projects name resources, get masks from alpha, and errors name file and field.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Platform_Files.h"
#include "platform/Platform_Image.h"
#include "resources/Project_Format.h"
#include "resources/Resource_Fixture.h"
#include "support/Test_Folder.h"

namespace bk {
namespace {
namespace fs = std::filesystem;

// Tests the project folder format: a game dumped to a project and packed again gives identical
// bytes, hand-written JSON projects resolve resources by name or index, and bad input yields a
// message naming the file and field path. ProjectTest gives each test an empty scratch folder; Put
// writes files into it, creating parent folders, and ReadError expects ReadProject to fail and
// returns its message. Later tests render a font sheet from a system font and read the example
// projects.
class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = scratch.path(); }
  test::TestFolder scratch;
  void Put(const std::string& relative, const std::string& text) {
    fs::create_directories((dir / relative).parent_path());
    ASSERT_TRUE(WriteWholeFile(dir / relative, text));
  }
  std::string ReadError() {
    GameFile game;
    ProjectBuild build;
    std::string error;
    EXPECT_FALSE(ReadProject(dir, game, build, error));
    return error;
  }
  fs::path dir;
};

TEST_F(ProjectTest, DumpThenPackWithTheSameSeedGivesTheSameFile) {
  GameFile game = test::RichGame();
  WriteOptions options;
  options.scramble.seed = 77;
  // A seed and padding counts make the scrambled bytes differ from a default write, so the round
  // trip must carry them through.
  options.scramble.leading_padding = 2;
  options.scramble.trailing_padding = 9;
  std::vector<uint8_t> original = WriteGameFile(game, options);

  // What bkdump does: read the file, keep the scramble counts, write the project.
  ProjectBuild build;
  // ReadScrambleCounts takes the padding counts from the written bytes; the seed is set again
  // before packing, at the same value 77.
  ASSERT_TRUE(ReadScrambleCounts(original, build.scramble));
  CStream file{std::vector<uint8_t>(original)};
  GameFile read;
  ASSERT_EQ(ReadGameFile(file, read), ReadResult::kOk);
  std::string error;
  ASSERT_TRUE(WriteProject(dir, read, build, error)) << error;

  // What bkpack does with the same seed.
  GameFile packed;
  ProjectBuild packed_build;
  ASSERT_TRUE(ReadProject(dir, packed, packed_build, error)) << error;
  WriteOptions again;
  again.scramble = packed_build.scramble;
  again.scramble.seed = 77;
  EXPECT_EQ(WriteGameFile(packed, again), original);

  // Masks equal to what the alpha gives are left out; the changed box is kept.
  EXPECT_EQ(ReadWholeFile(dir / "sprites" / "spr_ball.json")->find("\"masks\""), std::string::npos);
  EXPECT_NE(ReadWholeFile(dir / "sprites" / "spr_shared.json")->find("\"masks\""),
            std::string::npos);
  EXPECT_EQ(*ReadWholeFile(dir / "scripts" / "scr_inc.bks"), "return argument0 + 1;");
}

TEST_F(ProjectTest, HandWrittenProjectNamesResourcesAndGetsMasksFromAlpha) {
  TBitmap32 image(4, 3);
  // Pixel (1, 1) is fully opaque and (2, 2) has alpha 1; both count as solid, so the mask box is
  // exactly {1, 1, 2, 2}.
  image.At(1, 1) = 0xFF00FF00;
  image.At(2, 2) = 0x01000000;
  std::vector<uint8_t> png = encode_png(image.width, image.height, image.pixels.data());
  fs::create_directories(dir / "img");
  ASSERT_TRUE(WriteWholeFile(dir / "img" / "dot.png", std::string(png.begin(), png.end())));
  Put("project.json", R"({
    "game_id": 5,
    "sprites": [null, {"name": "spr_dot", "images": ["img/dot.png"], "origin_x": 1}],
    "objects": ["objects/obj_a.json", {"name": "obj_b", "parent": "obj_a", "sprite": "spr_dot"}],
    "rooms": [{"name": "r", "instances": [{"x": 5, "y": 6, "object": "obj_b"}, {"object": 0}]}],
    "room_order": [0]
  })");
  Put("objects/obj_a.json", R"({"name": "obj_a", "events": [
    {"type": 4, "number": "obj_b", "actions": [{"execute_code": {"file": "objects/hit.bks"}}]}]})");
  Put("objects/hit.bks", "instance_destroy();");
  GameFile game;
  ProjectBuild build;
  std::string error;
  ASSERT_TRUE(ReadProject(dir, game, build, error)) << error;
  const GameResources& r = game.resources;
  ASSERT_TRUE(r.sprites.Exists(1));
  const CSprite& dot = *r.sprites.Get(1);
  ASSERT_EQ(dot.masks.size(), 1u);
  EXPECT_TRUE(dot.masks[0].At(1, 1));
  EXPECT_TRUE(dot.masks[0].At(2, 2));  // any alpha above 0 is solid
  EXPECT_FALSE(dot.masks[0].At(0, 0));
  EXPECT_EQ(dot.bbox, (RRect{1, 1, 2, 2}));
  // Names resolve to indices: obj_b's parent obj_a is 0 and its sprite spr_dot is 1.
  EXPECT_EQ(r.objects.Get(1)->parent, 0);
  EXPECT_EQ(r.objects.Get(1)->sprite, 1);
  // The collision event's number "obj_b" becomes 1, so type 4 holds events 0 and 1, and the code
  // file's text becomes the action's first argument.
  const CAction& hit = r.objects.Get(0)->events[4].at(1).actions.at(0);
  EXPECT_EQ(hit.kind, kActionCode);
  EXPECT_EQ(hit.arguments[0], "instance_destroy();");
  const CRoom& room = *r.rooms.Get(0);
  // Instances may name their object or give its index; the second names index 0, obj_a.
  EXPECT_EQ(room.instances[0].object, 1);
  EXPECT_EQ(room.instances[0].id, 100001);  // numbered when not given
  EXPECT_EQ(room.instances[1].id, 100002);
  // Both instances count under obj_a: one is obj_a, the other obj_b, its child.
  EXPECT_EQ(room.instances_by_ancestor[0].size(), 2u);  // obj_b descends from obj_a
}

TEST_F(ProjectTest, ErrorsNameTheFileAndTheField) {
  struct Case {
    const char* project;
    const char* extra_file;
    const char* extra_text;
    const char* expected;
  };
  // Fields are named as dotted paths from the file that holds them; a failure in a file named by a
  // field reports that file and adds the naming field in brackets.
  const Case cases[] = {
      {R"({"room_order": [0], "sprites": ["s.json"]})", "s.json",
       R"({"name": "s", "origin_x": "left"})", "s.json.origin_x: has the wrong type"},
      {R"({"room_order": [0], "objects": [{"name": "o", "sprite": "nothing"}]})", nullptr, nullptr,
       "project.json.objects[0].sprite: no sprites entry is named 'nothing'"},
      {R"({"room_order": [0], "backgrounds": [{"name": "b", "image": "../outside.png"}]})", nullptr,
       nullptr, "project.json.backgrounds[0].image: '../outside.png' leaves the project folder"},
      {R"({"room_order": [0], "rooms": [{"name": "r", "views": [{},{},{},{},{},{},{},{},{}]}]})",
       nullptr, nullptr, "project.json.rooms[0].views: at most 8 views"},
      {R"({"room_order": [0], "scripts": [{"name": "s", "code": {"file": "missing.bks"}}]})",
       nullptr, nullptr,
       "missing.bks: cannot be read (named by project.json.scripts[0].code.file)"},
      {R"({"room_order": [0], "sprites": [{"name": "s", "images": ["x.png"]}]})", "x.png",
       "not a png", "x.png: not a readable image (named by project.json.sprites[0].images[0])"},
  };
  for (const Case& c : cases) {
    // Removing the whole folder stops one case's files from reaching the next.
    fs::remove_all(dir);
    Put("project.json", c.project);
    if (c.extra_file) Put(c.extra_file, c.extra_text);
    EXPECT_EQ(ReadError(), c.expected);
  }
}

}  // namespace
}  // namespace bk

namespace bk {
namespace {

TEST(FontSheet, RenderedFromASystemFontFollowsTheRowLayout) {
  CFont font;
  font.font_name = "DejaVu Sans";
  font.size = 12;
  font.first = 32;
  font.last = 126;
  ASSERT_TRUE(font.RenderFromSystemFont());
  // The sheet is at least 128 pixels wide and not taller than wide, one byte per pixel.
  EXPECT_GE(font.sheet_width, 128);
  EXPECT_LE(font.sheet_height, font.sheet_width);
  EXPECT_EQ(font.sheet.size(), size_t(font.sheet_width) * size_t(font.sheet_height));
  const RGlyph& w = font.glyphs['W'];
  // All glyphs share one row height here: W and a are equally tall.
  EXPECT_EQ(w.height, font.glyphs['a'].height);
  EXPECT_GT(w.shift, 0);
  EXPECT_EQ(font.glyphs[0].width, 0);  // codes outside first..last stay empty
  // Glyphs follow each other one pixel apart within a row, rows h + 1 apart.
  for (int c = font.first + 1; c <= font.last; ++c) {
    const RGlyph& prev = font.glyphs[size_t(c - 1)];
    const RGlyph& g = font.glyphs[size_t(c)];
    // Same y means the same row, so the glyph starts one pixel after the previous one; a new row
    // starts at x 0, one pixel below the previous row.
    if (g.y == prev.y) {
      EXPECT_EQ(g.x, prev.x + prev.width + 1) << c;
    } else {
      EXPECT_EQ(g.x, 0) << c;
      EXPECT_EQ(g.y, prev.y + prev.height + 1) << c;
    }
  }
  // Counting pixels above 128 inside W's box checks that the glyph was actually drawn.
  int ink = 0;
  for (int y = w.y; y < w.y + w.height; ++y)
    for (int x = w.x; x < w.x + w.width; ++x)
      ink += font.sheet[size_t(y * font.sheet_width + x)] > 128;
  EXPECT_GT(ink, 10);
}

}  // namespace
}  // namespace bk

namespace bk {
namespace {

TEST(DemoProject, PacksAndReadsBack) {
  // The examples folder sits two levels above the test data path.
  fs::path examples = fs::path(BKRUN_TEST_DATA).parent_path().parent_path() / "examples";
  for (const char* project : {"minimal", "demo", "paddle"}) {
    GameFile game;
    ProjectBuild build;
    std::string error;
    ASSERT_TRUE(ReadProject(examples / project, game, build, error)) << project << ": " << error;
    // Each example must also survive a write and read back, not just parse.
    test::ReadBack(game);
  }
  GameFile game;
  ProjectBuild build;
  std::string error;
  ASSERT_TRUE(ReadProject(examples / "demo", game, build, error));
  const GameResources& r = game.resources;
  EXPECT_GE(r.rooms.Count(), 2);
  EXPECT_GT(r.sprites.Get(r.sprites.Find("spr_player"))->ImageCount(), 1);
  EXPECT_TRUE(r.objects.Get(r.objects.Find("obj_controller"))->persistent);
  EXPECT_GT(r.fonts.Get(0)->sheet_width, 0);
  // View 0 of the first demo room follows obj_player, resolved from its name.
  EXPECT_EQ(r.rooms.Get(0)->views[0].object, r.objects.Find("obj_player"));
}

}  // namespace
}  // namespace bk
