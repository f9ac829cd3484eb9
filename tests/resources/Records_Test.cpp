// Each record through its writer and reader, the version and count rejections, and the
// load-time rules of sprites, objects and rooms.
#include <gtest/gtest.h>

#include <functional>

#include "resources/Resource_Fixture.h"

namespace bk {
namespace {

using test::ReadBack;
using test::RichGame;

// Checks each resource record through its writer and reader: a full game round trip must give the
// same bytes, a changed version or a count beyond the format's limits must make Read return false
// rather than throw, and sprites, objects and rooms apply their load-time rules. Body writes only
// the resource sections, so two games compare by bytes. RecordCase pairs a writer of bad bytes
// with a reader, built by Reads and WithVersion or by hand; WriteAction emits one event with
// chosen list lengths.
std::vector<uint8_t> Body(const GameFile& game) {
  CStream body;
  WriteResourceSections(body, game.resources);
  return body.Release();
}

TEST(Records, WholeGameRoundTripsThroughWriterAndReader) {
  GameFile game = RichGame();
  GameFile back = ReadBack(game);
  // Equal section bytes after reading back show the reader keeps every field the writer stores.
  EXPECT_EQ(Body(back), Body(game));

  const GameResources& r = back.resources;
  // Empty slots keep their index and an empty name; later indices keep their positions.
  EXPECT_EQ(r.sounds.Count(), 2);
  EXPECT_FALSE(r.sounds.Exists(0));
  EXPECT_EQ(r.sounds.names[0], "");
  EXPECT_EQ(r.sounds.names[1], "snd_beep");
  EXPECT_EQ(r.sprites.Find("spr_shared"), 2);
  EXPECT_FALSE(r.objects.Exists(1));
  EXPECT_EQ(r.objects.Find("obj_player"), 2);
  EXPECT_FALSE(r.rooms.Exists(1));
  EXPECT_FALSE(r.triggers[0].has_value());

  // Sound 1 keeps its kind, its seven data bytes, a pan of -0.5, no preload and a sample of -1.
  const CSound& sound = *r.sounds.Get(1);
  EXPECT_EQ(sound.kind, kSoundBackground);
  ASSERT_TRUE(sound.data.has_value());
  EXPECT_EQ(sound.data->size(), 7u);
  EXPECT_EQ(sound.pan, -0.5);
  EXPECT_FALSE(sound.preload);
  EXPECT_EQ(sound.sample, -1);

  const CSprite& ball = *r.sprites.Get(0);
  EXPECT_EQ(ball.images, game.resources.sprites.Get(0)->images);
  EXPECT_EQ(ball.masks.size(), 2u);
  // The shared-mask sprite keeps one mask, and its box {1, 0, 3, 2} survives the round trip.
  const CSprite& shared = *r.sprites.Get(2);
  ASSERT_EQ(shared.masks.size(), 1u);
  EXPECT_EQ(shared.bbox, (RRect{1, 0, 3, 2}));

  EXPECT_EQ(r.paths.Get(0)->points, game.resources.paths.Get(0)->points);
  EXPECT_EQ(r.scripts.Get(1)->source, "return argument0 + 1;");
  const CFont& font = *r.fonts.Get(0);
  EXPECT_EQ(font.glyphs, game.resources.fonts.Get(0)->glyphs);
  EXPECT_EQ(font.sheet, game.resources.fonts.Get(0)->sheet);
  EXPECT_EQ(r.timelines.Get(0)->moments[1].step, 30);
  EXPECT_EQ(r.timelines.Get(0)->moments[1].event.actions[0].arguments[0], "x += 1;");

  const CObject& player = *r.objects.Get(2);
  EXPECT_EQ(player.parent, 0);
  EXPECT_TRUE(player.persistent);
  // Player's type 3 list has three events; the action sits in the last one, with "other" as its
  // second argument.
  ASSERT_EQ(player.events[3].size(), 3u);
  EXPECT_EQ(player.events[3][2].actions[0].function_name, "action_move");
  EXPECT_EQ(player.events[3][2].actions[0].arguments[1], "other");

  const CRoom& room = *r.rooms.Get(0);
  EXPECT_EQ(room.caption, "First");
  EXPECT_EQ(room.instances[0].creation_code, "hspeed = 1;");
  EXPECT_EQ(room.tiles[0].id, 10000001);
  EXPECT_EQ(room.views[0].object, 2);
  EXPECT_EQ(r.triggers[1]->constant_name, "ev_low");
  EXPECT_EQ(r.included_files[0].data, (std::vector<uint8_t>{'1', '2', '3'}));
  EXPECT_EQ(r.extensions[0].files[0].content, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Reads one record kind from bytes that its writer produced and a test then changed.
struct RecordCase {
  const char* name;
  std::function<void(CStream&)> write;  // the bad record
  std::function<bool(CStream&)> read;
};

template <class T>
std::function<bool(CStream&)> Reads() {
  // Builds a fresh record each call and returns its Read result, so cases never share state.
  return [](CStream& s) {
    T r;
    return r.Read(s);
  };
}

// Writes the record with its leading version replaced.
template <class T>
std::function<void(CStream&)> WithVersion(T record, int32_t version) {
  // The record is written whole, then its first four bytes are replaced, so the version must be
  // the first integer each writer stores.
  return [record, version](CStream& s) {
    record.Write(s);
    s.Seek(0);
    s.WriteInteger(version);
  };
}

// An event with one action whose counts are given; each listed kind and value is present.
void WriteAction(CStream& s, int32_t argument_count, int32_t kinds, int32_t values) {
  s.WriteInteger(kEventVersion);
  s.WriteInteger(1);
  s.WriteInteger(kActionVersion);
  for (int32_t v : {1, 2, 0, 0, 0, 0, 1}) s.WriteInteger(v);
  s.WriteString("f");
  s.WriteString("");
  // The argument count, the kind list and the value list are stored separately, so each can exceed
  // the limit on its own.
  s.WriteInteger(argument_count);
  s.WriteInteger(kinds);
  for (int32_t i = 0; i < kinds; ++i) s.WriteInteger(0);
  s.WriteInteger(-1);
  s.WriteBoolean(false);
  s.WriteInteger(values);
  for (int32_t i = 0; i < values; ++i) s.WriteString("x");
  s.WriteBoolean(false);
}

TEST(Records, WrongVersionsAndCountsBeyondTheFormatReject) {
  GameFile rich = RichGame();
  const GameResources& res = rich.resources;
  auto room_reads = [&res](CStream& s) {
    CRoom r;
    return r.Read(s, res.backgrounds, res.objects);
  };
  const RecordCase cases[] = {
      {"sprite 799", WithVersion(*res.sprites.Get(0), 799), Reads<CSprite>()},
      {"background 800", WithVersion(*res.backgrounds.Get(0), 800), Reads<CBackground>()},
      {"sound 700", WithVersion(*res.sounds.Get(1), 700), Reads<CSound>()},
      {"path 800", WithVersion(*res.paths.Get(0), 800), Reads<CPath>()},
      {"script 0", WithVersion(*res.scripts.Get(1), 0), Reads<CScript>()},
      {"font 810", WithVersion(*res.fonts.Get(0), 810), Reads<CFont>()},
      {"time line 800", WithVersion(*res.timelines.Get(0), 800), Reads<CTimeLine>()},
      {"object 440", WithVersion(*res.objects.Get(2), 440), Reads<CObject>()},
      {"event 440", WithVersion(CEvent(), 440), Reads<CEvent>()},
      {"room 540", WithVersion(*res.rooms.Get(0), 540), room_reads},
      {"trigger 700", WithVersion(*res.triggers[1], 700), Reads<CTrigger>()},
      {"included file 700", WithVersion(res.included_files[0], 700), Reads<CDataFile>()},
      {"mask 700",
       [](CStream& s) {
         s.WriteInteger(kSpriteVersion);
         for (int32_t v : {0, 0, 1}) s.WriteInteger(v);  // origin, one image
         WriteStoredBitmap(s, TBitmap32(1, 1));
         s.WriteBoolean(false);
         s.WriteInteger(700);
       },
       Reads<CSprite>()},
      {"action with 9 argument kinds", [](CStream& s) { WriteAction(s, 2, 9, 0); },
       Reads<CEvent>()},
      {"action with 9 argument values", [](CStream& s) { WriteAction(s, 2, 0, 9); },
       Reads<CEvent>()},
      {"action with argument count 9", [](CStream& s) { WriteAction(s, 9, 0, 0); },
       Reads<CEvent>()},
      {"object with event type 12",
       [](CStream& s) {
         s.WriteInteger(kObjectVersion);
         // The final header integer 12 names an event type one past the last type, 11.
         for (int32_t v : {-1, 0, 1, 0, 0, -1, -1, 12}) s.WriteInteger(v);
       },
       Reads<CObject>()},
      {"object with an event number beyond key codes and objects",
       [](CStream& s) {
         s.WriteInteger(kObjectVersion);
         // Type 0's list stores event number 256, which the reader rejects.
         for (int32_t v : {-1, 0, 1, 0, 0, -1, -1, 0, 256}) s.WriteInteger(v);
         CEvent().Write(s);
         s.WriteInteger(-1);
       },
       Reads<CObject>()},
      {"room with 9 layers",
       [](CStream& s) {
         CStream good;
         CRoom().Write(good);
         s.WriteInteger(kRoomVersion);
         s.WriteString("");
         // After the empty caption come six integers, the empty creation code, then a layer count
         // of 9.
         for (int32_t v : {640, 480, 30, 0, 0, 1}) s.WriteInteger(v);
         s.WriteString("");
         s.WriteInteger(9);
       },
       room_reads},
  };
  {  // the helper's full lists are accepted
    CStream s;
    // Eight of each is accepted, so each 9 below is the first count past the limit.
    WriteAction(s, 8, 8, 8);
    s.Seek(0);
    CEvent e;
    EXPECT_TRUE(e.Read(s));
  }
  for (const RecordCase& c : cases) {
    CStream s;
    c.write(s);
    s.Seek(0);
    // ok starts true, so a throw also fails the EXPECT_FALSE below as well as adding its own
    // failure.
    bool ok = true;
    try {
      ok = c.read(s);
    } catch (const StreamError&) {
      ADD_FAILURE() << c.name << ": threw instead of rejecting";
    }
    EXPECT_FALSE(ok) << c.name;
  }
}

TEST(Records, RoomWithNineViewsRejects) {
  CStream s;
  CRoom().Write(s);
  // The view count follows the caption, five integers and booleans, the creation code,
  // the layer count, eight layers of ten fields and the views-enabled flag.
  size_t at = 4 + 4 + 5 * 4 + 4 + 4 + 4 + 8 * 10 * 4 + 4;
  s.Seek(at);
  s.WriteInteger(9);
  s.Seek(0);
  CRoom r;
  EXPECT_FALSE(r.Read(s, {}, {}));
}

TEST(Records, ActionOfAnotherVersionKeepsDefaultsAndTheListGoesOn) {
  CStream s;
  s.WriteInteger(kEventVersion);
  s.WriteInteger(2);
  // The first action is stored as its version alone; a version other than the reader's skips the
  // rest, leaves the defaults and reads the next action.
  s.WriteInteger(439);  // the whole first action: only its version is read
  CAction second = test::FunctionAction("g");
  second.stored_kinds = 3;
  second.stored_arguments = 2;
  second.Write(s);
  s.Seek(0);
  CEvent e;
  ASSERT_TRUE(e.Read(s));
  ASSERT_EQ(e.ActionCount(), 2);
  EXPECT_EQ(e.actions[0].function, -1);
  EXPECT_EQ(e.actions[0].kind, 0);
  EXPECT_EQ(e.actions[0].arguments[0], "");
  EXPECT_EQ(e.actions[1].function_name, "g");
  // Kind and value lists keep their stored lengths, whatever the argument count says.
  EXPECT_EQ(e.actions[1].stored_kinds, 3);
  EXPECT_EQ(e.actions[1].stored_arguments, 2);
  EXPECT_EQ(e.actions[1].argument_count, 2);
}

TEST(Sprites, MaskBoxIsStoredLeftRightBottomTop) {
  CStream s;
  s.WriteInteger(kMaskVersion);
  // Width 6 and height 8 give 48 values; the box is stored as left 2, right 5, bottom 7, top 1 and
  // read as {2, 1, 5, 7}.
  for (int32_t v : {6, 8, 2, 5, 7, 1}) s.WriteInteger(v);
  // Index 6 * 1 + 2 = 8 is row 1, column 2; index 3 is row 0, column 3 with a negative value.
  for (int i = 0; i < 48; ++i) s.WriteInteger(i == 6 * 1 + 2 ? 1 : i == 3 ? -1 : 0);
  s.Seek(0);
  TMask mask;
  ASSERT_TRUE(ReadStoredMask(s, mask));
  EXPECT_EQ(mask.bbox, (RRect{2, 1, 5, 7}));
  EXPECT_TRUE(mask.At(2, 1));   // row 1, column 2
  EXPECT_FALSE(mask.At(3, 0));  // a negative stored value is false
  CStream again;
  WriteStoredMask(again, mask);
  again.Seek(0);
  TMask reread;
  ASSERT_TRUE(ReadStoredMask(again, reread));
  EXPECT_EQ(reread, mask);
}

TEST(Sprites, MasksAndBoundingBoxFollowTheImageCount) {
  struct Case {
    const char* name;
    int images;
    bool separate;
    size_t masks;
    RRect bbox;
  };
  // Image i has one solid pixel at (i, i + 1) in a 4x4 picture.
  const Case cases[] = {
      {"no images", 0, true, 0, {0, 0, 0, 0}},
      {"three images, one shared mask", 3, false, 1, {0, 1, 2, 3}},
      {"three images, separate masks", 3, true, 3, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    CSprite sprite;
    sprite.separate_masks = c.separate;
    for (int i = 0; i < c.images; ++i) {
      TBitmap32 image(4, 4);
      image.At(i, i + 1) = 0xFF000000;
      sprite.images.push_back(image);
    }
    sprite.ComputeMasks();
    CStream s;
    sprite.Write(s);
    s.Seek(0);
    CSprite read;
    ASSERT_TRUE(read.Read(s)) << c.name;
    // The reader consumes every byte the writer produced, and reading leaves no textures.
    EXPECT_EQ(s.Remaining(), 0u) << c.name;
    EXPECT_EQ(read.masks.size(), c.masks) << c.name;
    EXPECT_EQ(read.bbox, c.bbox) << c.name;
    EXPECT_TRUE(read.textures.empty()) << c.name;
  }
}

TEST(Sprites, SeparateMasksWidenFromTheFirstImagesSize) {
  CSprite sprite;
  sprite.separate_masks = true;
  sprite.images = {TBitmap32(10, 8), TBitmap32(10, 8)};
  sprite.masks = {TMask{10, 8, {4, 3, 5, 4}, std::vector<uint8_t>(80)},
                  TMask{10, 8, {6, 2, 7, 3}, std::vector<uint8_t>(80)}};
  sprite.ComputeBoundingBox();
  // Starts from (width - 1, height - 1, 0, 0): left and top shrink, right and bottom grow.
  EXPECT_EQ(sprite.bbox, (RRect{4, 2, 7, 4}));
}

TEST(Sprites, BadBitmapLeavesAnEmptySubImageAndTheSpriteLoads) {
  CStream s;
  s.WriteInteger(kSpriteVersion);
  for (int32_t v : {0, 0, 1}) s.WriteInteger(v);
  s.WriteInteger(kBitmapVersion);
  // A negative width spoils only that image: the sprite still loads with one image that has no
  // pixels.
  s.WriteInteger(-3);  // a negative width
  s.WriteInteger(2);
  s.WriteBoolean(false);
  WriteStoredMask(s, TMask());
  s.Seek(0);
  CSprite sprite;
  ASSERT_TRUE(sprite.Read(s));
  ASSERT_EQ(sprite.ImageCount(), 1);
  EXPECT_TRUE(sprite.images[0].pixels.empty());
}

}  // namespace
}  // namespace bk

namespace bk {
namespace {

// A background section of an empty slot and one background stored with this version.
CStream BackgroundSection(int32_t version) {
  CStream section;
  section.WriteInteger(kSectionVersion);
  section.WriteInteger(2);
  CStream empty;
  empty.WriteBoolean(false);
  empty.WriteInteger(12345);  // nothing after the flag is read for an empty slot
  section.WriteCompressedStream(empty);
  CStream slot;
  slot.WriteBoolean(true);
  slot.WriteString("bg");
  CBackground().Write(slot);
  // Skips the flag, the name length and the two bytes of "bg" to reach the background's version.
  slot.Seek(4 + 4 + 2);
  slot.WriteInteger(version);
  section.WriteCompressedStream(slot);
  section.Seek(0);
  return section;
}

TEST(Sections, RejectedRecordFailsItsSectionAndEmptySlotsReadNothingMore) {
  GameResources res;
  CStream good = BackgroundSection(kBackgroundVersion);
  // Slot 0 stays empty but still takes its index, with an empty name.
  ASSERT_TRUE(ReadBackgroundSection(good, res));
  EXPECT_EQ(res.backgrounds.Count(), 2);
  EXPECT_FALSE(res.backgrounds.Exists(0));
  EXPECT_EQ(res.backgrounds.names[1], "bg");
  // One background whose version is rejected makes the whole section return false.
  CStream bad = BackgroundSection(800);
  EXPECT_FALSE(ReadBackgroundSection(bad, res));

  CStream wrong_section;
  // A section header with another section version is rejected before any slot is read.
  wrong_section.WriteInteger(810);
  wrong_section.WriteInteger(0);
  wrong_section.Seek(0);
  EXPECT_FALSE(ReadSpriteSection(wrong_section, res));
}

}  // namespace
}  // namespace bk
