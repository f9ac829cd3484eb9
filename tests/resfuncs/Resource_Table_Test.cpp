// The table handling every kind shares: names of added resources, "<undefined>", slots never
// reused, name lookups kept true; and the messages of every family.
#include "resfuncs/Resource_Fixture.h"

namespace bk {
namespace {

class ResourceTableTest : public ResourceTest {};

// For each kind: how to add one, its name function, and how to delete it ("" for none).
struct KindCase {
  // Code that adds one resource and returns its index.
  const char* add;
  const char* name_fn;
  // Start of the name an added resource gets, followed by its index.
  const char* prefix;
  const char* remove;  // a format with %d for the index
};

TEST_F(ResourceTableTest, AddedResourcesAreNamedByIndexAndDeletedSlotsAreNeverReused) {
  // A resource of most kinds exists before Make. For example, the time line tl0 holds index 0, so
  // timeline_add returns 1 and names it __newtimeline1.
  AddSprite(4, 4, 0, 0, {0, 0, 3, 3}, 2);
  AddObject("obj");
  AddRoom("room");
  Res().fonts.Add("font0", CFont());
  Res().timelines.Add("tl0", CTimeLine());
  Make();
  const KindCase cases[] = {
      {"sprite_duplicate(0)", "sprite_get_name", "__newsprite", "sprite_delete(%d)"},
      {"background_create_color(4, 4, c_red)", "background_get_name", "__newbackground",
       "background_delete(%d)"},
      {"font_add_sprite(0, 32, true, 1)", "font_get_name", "__newfont", "font_delete(%d)"},
      {"timeline_add()", "timeline_get_name", "__newtimeline", "timeline_delete(%d)"},
      {"object_add()", "object_get_name", "__newobject", "object_delete(%d)"},
      {"room_add()", "room_get_name", "__newroom", ""},
  };
  for (const KindCase& k : cases) {
    SCOPED_TRACE(k.add);
    const int first = int(Real(std::string("return ") + k.add));
    ASSERT_GE(first, 0);
    EXPECT_EQ(Str(std::string("return ") + k.name_fn + "(" + std::to_string(first) + ")"),
              k.prefix + std::to_string(first));
    // The new name is found by code compiled afterwards.
    int32_t found = -1;
    // FindResourceName looks up the name in the runtime's table and writes its index to found.
    EXPECT_TRUE(rt->FindResourceName(k.prefix + std::to_string(first), found));
    EXPECT_EQ(found, first);
    // Rooms have no delete case, so their checks end after the name.
    if (*k.remove == 0) continue;
    char call[64];
    // The format takes the index, giving for example 'sprite_delete(1)'; each format in the table
    // fits well within 64 bytes.
    std::snprintf(call, sizeof call, k.remove, first);
    Run(call);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Str(std::string("return ") + k.name_fn + "(" + std::to_string(first) + ")"),
              "<undefined>");
    EXPECT_FALSE(rt->FindResourceName(k.prefix + std::to_string(first), found));
    const int second = int(Real(std::string("return ") + k.add));
    // Continuing the example: after timeline_delete(1), the next timeline_add returns 2, not 1.
    EXPECT_EQ(second, first + 1) << "a deleted slot is never taken again";
  }
  // A name function asked for an index with nothing in it, such as 99, -1 or script 0 when no
  // script was added, returns '<undefined>'.
  EXPECT_EQ(Str("return sprite_name(99) + object_name(-1) + script_get_name(0)"),
            "<undefined><undefined><undefined>");
}

TEST_F(ResourceTableTest, EveryFamilyReportsItsMessages) {
  AddSprite(4, 4, 0, 0, {0, 0, 3, 3});
  // Objects 0, 1 and 2 form a chain: c's parent is b, and b's parent is a.
  const int32_t a = AddObject("a"), b = AddObject("b", a);
  AddObject("c", b);
  Make();
  struct Case {
    const char* code;
    const char* message;  // the end of the error text; "" for no error
  };
  // Index 9 names no resource of any kind here, and the one sprite is 0. Object 0 cannot be its
  // own parent, nor go under 2, whose ancestors already include 0. object_set_parent(9, 9) on a
  // missing object reports nothing.
  const Case cases[] = {
      {"sprite_add_from_screen(9, 0, 0, 4, 4, 0, 0)", "Trying to add to non-existing sprite."},
      {"sprite_replace(9, 'x.png', 1, 0, 0, 0, 0)", "Trying to replace non-existing sprite."},
      {"sprite_replace_sprite(9, 'x.spr')", "Trying to replace non-existing sprite."},
      {"sprite_delete(9)", "Trying to delete non-existing sprite."},
      {"sprite_duplicate(9)", "Trying to duplicate non-existing sprite."},
      {"sprite_assign(0, 9)", "Error assigning a sprite."},
      {"sprite_assign(9, 0)", "Error assigning a sprite."},
      {"sprite_merge(9, 0)", "Trying to merge to non-existing sprite."},
      {"sprite_merge(0, 9)", "Trying to merge from non-existing sprite."},
      {"sprite_save(9, 0, 'a.png')", "Trying to save non-existing sprite bitmap."},
      {"sprite_save(0, 0, '')", "Trying to save sprite bitmap to empty image file name."},
      {"sprite_save_strip(0, '')", "Trying to save sprite bitmap to empty image file name."},
      {"sprite_collision_mask(9, 0, 0, 0, 0, 0, 0, 0, 0)",
       "Trying to set collision mode for non-existing sprite."},
      {"background_replace(9, 'x.png', 0, 0)", "Trying to replace non-existing background."},
      {"background_replace_background(9, 'x')", "Trying to replace non-existing background."},
      {"background_delete(9)", "Trying to delete non-existing background."},
      {"background_duplicate(9)", "Trying to duplicate non-existing background."},
      {"background_assign(9, 0)", "Error assigning a background."},
      {"background_save(9, 'a.bmp')", "Trying to save non-existing background bitmap."},
      {"background_set_alpha_from_background(9, 9)", "Background does not exist."},
      {"sound_replace(9, 'a.wav', 0, 0)", "Trying to replace non-existing sound."},
      {"sound_delete(9)", "Trying to delete non-existing sound."},
      {"font_add_sprite(9, 32, 0, 0)", "Trying to create font from non-existing sprite."},
      {"font_replace(9, 'Arial', 12, 0, 0, 32, 127)", "Trying to replace non-existing font."},
      {"font_replace_sprite(9, 0, 32, 0, 0)", "Trying to replace non-existing font."},
      {"font_delete(9)", "Trying to delete non-existing font."},
      {"script_execute(9)", "Trying to execute non-existing script."},
      {"timeline_delete(9)", "Trying to delete non-existing timeline."},
      {"object_set_parent(0, 9)", "Setting a non-existing parent."},
      {"object_set_parent(0, 0)", "Creating a cycle in the parent relation."},
      {"object_set_parent(0, 2)", "Creating a cycle in the parent relation."},
      {"object_set_parent(9, 9)", ""},
      {"object_delete(9)", "Trying to delete non-existing object."},
      {"room_duplicate(9)", "Trying to duplicate non-existing room."},
      {"room_assign(0, 9)", "Error assigning a room."},
      {"action_replace_sprite(9, 'x.png', 1)", "Trying to replace non-existing sprite."},
      {"action_replace_sound(9, 'x.wav')", "Trying to replace non-existing sound."},
      {"action_replace_background(9, 'x.png')", "Trying to replace non-existing background."},
  };
  for (const Case& k : cases) {
    Run(k.code);
    const std::string error = TakeError();
    const std::string expected = k.message;
    // The error must end with the expected text, so other text may come before it. Since '' ends
    // every string, an empty expected text is checked separately below to demand no error at all.
    EXPECT_TRUE(error.size() >= expected.size() &&
                error.compare(error.size() - expected.size(), expected.size(), expected) == 0)
        << k.code << " gave \"" << error << "\"";
    if (expected.empty()) {
      EXPECT_EQ(error, "") << k.code;
    }
  }
  // The failed parent changes kept the old parents.
  EXPECT_EQ(Real("return object_get_parent(0)"), -1);
  // Object 2 is still under 1, and the failed changes to object 0 left its parent at -1.
  EXPECT_EQ(Real("return object_get_parent(2)"), 1);
}

TEST_F(ResourceTableTest, FailedAddsReturnMinusOneAndLeaveTheTablesAsTheyWere) {
  Make();
  // Each add fails: files that don't exist, a duplicate with no sprite 0, a background zero pixels
  // wide, a 100000 by 100000 gradient and a font of size 0.
  const char* adds[] = {
      "sprite_add('missing.png', 1, 0, 0, 0, 0)",
      "sprite_add_sprite('missing.spr')",
      "background_add('missing.png', 0, 0)",
      "background_add_background('missing.bgr')",
      "sound_add('missing.wav', 0, 1)",
      "sprite_duplicate(0)",
      "background_create_color(0, 10, c_red)",
      "background_create_gradient(100000, 100000, c_red, c_blue, 0)",
      "sprite_create_from_screen(0, 0, 10, 10, 0, 0, 0, 0)",
      "background_create_from_surface(0, 0, 0, 10, 10, 0, 0)",
      "font_add('Arial', 0, 0, 0, 32, 127)",
  };
  for (const char* add : adds) {
    EXPECT_EQ(Real(std::string("return ") + add), -1) << add;
    // Clears the reported error so the next case starts with none.
    TakeError();
  }
  // A failed add leaves no slot behind, so each of these tables still has zero entries.
  EXPECT_EQ(Res().sprites.Count(), 0);
  EXPECT_EQ(Res().backgrounds.Count(), 0);
  EXPECT_EQ(Res().sounds.Count(), 0);
  EXPECT_EQ(Res().fonts.Count(), 0);
}

}  // namespace
}  // namespace bk
