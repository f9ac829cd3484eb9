// The placement, collision and nearest/furthest functions answer through the room's spatial
// index exactly as a walk over every instance does: random crowded games whose instances move,
// scale, rotate, change sprite and mask, are created, destroyed, changed, deactivated and sorted by
// depth between the queries, run with and without the index, must log the same answers and the same
// collision events.
#include <cmath>
#include <random>

#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

class SpatialQueries : public RuntimeTest {
 protected:
  std::vector<std::string> Run(bool indexed) {
    out.clear();
    Make(25);
    rt->spatial_queries = indexed;
    EXPECT_EQ(rt->RunGame(), 0);
    return out;
  }

  // A sprite of `images` images of a disk (separate masks: each a smaller disk), so that
  // precise tests differ from box tests.
  int32_t DiskSprite(int size, int images, bool separate) {
    CSprite s;
    s.origin_x = size / 2;
    s.origin_y = size / 3;
    for (int i = 0; i < images; ++i) {
      TBitmap32& image = s.images.emplace_back(size, size, 0u);
      const double r = size / 2.0 - i;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          if ((x + 0.5 - size / 2.0) * (x + 0.5 - size / 2.0) +
                  (y + 0.5 - size / 2.0) * (y + 0.5 - size / 2.0) <=
              r * r)
            image.At(x, y) = 0xFFFFFFFFu;
    }
    s.separate_masks = separate;
    s.ComputeMasks();
    s.bbox = {0, 0, size - 1, size - 1};
    Res().sprites.Add("disk" + std::to_string(Res().sprites.Count()), s);
    return Res().sprites.Count() - 1;
  }

  // Objects 0..5: wall (solid box), ball (disk), child of ball, ghost (no sprite), big
  // (a large solid box), blob (a disk of separate masks, child of wall); 6 steers.
  void MakeGame(uint32_t seed, int count) {
    const int32_t wall = AddObject("wall");
    const int32_t ball = AddObject("ball");
    const int32_t child = AddObject("child", ball);
    const int32_t ghost = AddObject("ghost");
    const int32_t big = AddObject("big");
    const int32_t blob = AddObject("blob", wall);
    const int32_t steer = AddObject("steer");
    Res().objects.Get(wall)->sprite = AddSprite(16, 16, 8, 8, RRect{0, 0, 15, 15});
    Res().objects.Get(wall)->solid = true;
    Res().objects.Get(ball)->sprite = DiskSprite(12, 1, false);
    Res().objects.Get(child)->sprite = Res().objects.Get(ball)->sprite;
    Res().objects.Get(child)->solid = true;
    Res().objects.Get(big)->sprite = AddSprite(200, 120, 0, 0, RRect{0, 0, 199, 119});
    Res().objects.Get(big)->solid = true;
    Res().objects.Get(blob)->sprite = DiskSprite(10, 3, true);
    (void)ghost;
    // Each instance asks every kind of question about its surroundings, logs the answers,
    // then changes something about itself or the room.
    const std::string ask =
        "a = random(room_width); b = random(room_height); o = floor(random(7)) - 1;"
        "if (o < 0) o = all;"
        "s = string(id) + ':' + string(place_free(x + 4, y)) + string(place_empty(x, y - 4))"
        " + string(place_meeting(x + 2, y + 2, o)) + ' ' + string(instance_place(x - 3, y, o))"
        " + ' ' + string(instance_place(x, y, all)) + ' ' + string(instance_position(a, b, o))"
        " + string(position_empty(a, b)) + string(position_meeting(a, b, o))"
        " + ' ' + string(collision_point(a, b, o, random(1) < 0.5, true))"
        " + ' ' + string(collision_rectangle(a, b, a + random(80) - 40, b + random(80) - 40,"
        " o, random(1) < 0.5, random(1) < 0.5))"
        " + ' ' + string(collision_circle(x, y, random(50), o, random(1) < 0.5, true))"
        " + ' ' + string(collision_ellipse(a, b, x, y, o, random(1) < 0.5, random(1) < 0.5))"
        " + ' ' + string(collision_line(x, y, a, b, o, random(1) < 0.5, true))"
        " + ' ' + string(distance_to_object(o)) + ' ' + string(distance_to_object(ball));"
        // Nearest and furthest from points on a coarse grid (ties among instances on whole
        // pixels), anywhere in or around the room, or far out; of an object, all, an id.
        "p = random(10); n = floor(random(9)) - 2; if (n == -1) n = all; if (n == -2) n = id;"
        "if (p < 4) { a = floor(random(room_width / 10)) * 10; b = floor(random(room_height / 10))"
        " * 10; } else if (p < 9) { a = random(room_width + 400) - 200; b = random(room_height +"
        " 400) - 200; } else { a = random(4000000000) - 2000000000; b = y; }"
        "s += ' ' + string(instance_nearest(a, b, n)) + ' ' + string(instance_furthest(a, b, n))"
        " + ' ' + string(instance_nearest(x, y, o)) + ' ' + string(instance_furthest(x, y, o))"
        " + ' ' + string(instance_nearest(x + 1, y, all));";
    const std::string change =
        "r = random(100);"
        "if (r < 10) x += random(60) - 30;"
        "else if (r < 13) image_xscale = 0.5 + random(3);"
        "else if (r < 16) image_angle = random(360);"
        "else if (r < 18) sprite_index = floor(random(5)) - 1;"
        "else if (r < 20) mask_index = floor(random(5)) - 1;"
        "else if (r < 23) instance_create(random(room_width), random(room_height),"
        " floor(random(6)));"
        "else if (r < 25) instance_destroy();"
        "else if (r < 27) instance_change(floor(random(6)), random(1) < 0.5);"
        "else if (r < 30) depth = random(10);"
        "else if (r < 33) move_contact_solid(random(360), 30);"
        "else if (r < 36) move_outside_all(random(360), 30);"
        "else if (r < 39) move_bounce_all(random(1) < 0.5);"
        "else if (r < 42) move_contact_all(random(360), 30);"
        "else if (r < 44) move_outside_solid(random(360), 30);"
        "else if (r < 46) move_bounce_solid(random(1) < 0.5);"
        "else if (r < 48) image_index = floor(random(3));"
        "s += ' ' + string(x) + ',' + string(y) + ',' + string(direction);"
        "show_debug_message(s);";
    for (int32_t o : {wall, ball, child, ghost, big, blob}) {
      // Half stand still or move along an axis by ten pixels, so that many distances tie.
      AddCode(o, kEvCreate, 0,
              "if (random(2) < 1) { speed = random(3); direction = random(360); }"
              "else { speed = floor(random(2)) * 10; direction = floor(random(4)) * 90; }");
      AddCode(o, kEvStep, kStepNormal, ask + change);
      AddCode(o, kEvStep, kStepEnd, "move_wrap(true, true, 0)");
    }
    AddCode(ball, kEvCollision, wall,
            "show_debug_message('hit ' + string(id) + ' ' + string(other.id));"
            "if (random(4) < 1) other.x += 5");
    AddCode(child, kEvCollision, child, "show_debug_message('hit ' + string(id))");
    // Regions of the room go to sleep and wake up again.
    AddCode(steer, kEvStep, kStepBegin,
            "if (random(3) < 1) instance_deactivate_region(random(room_width),"
            " random(room_height), random(150), random(150), true, true);"
            "else if (random(3) < 1) instance_activate_all();");
    Room(0).width = 400;
    Room(0).height = 300;
    std::mt19937 random(seed);
    const int32_t kinds[] = {wall, wall, ball, ball, child, ghost, big, blob};
    Place(0, steer, 0, 0, 100001);
    for (int i = 1; i < count; ++i) {
      // Half on a lattice of 20 pixels, where distances from the points the queries ask
      // about often tie.
      const bool lattice = random() % 2 == 0;
      const double x = lattice ? double(random() % 23) * 20 - 20 : double(random() % 440) - 20;
      const double y = lattice ? double(random() % 18) * 20 - 20 : double(random() % 340) - 20;
      Place(0, kinds[random() % 8], x, y, 100001 + i);
    }
  }
};

TEST_F(SpatialQueries, IndexAnswersAsTheWalkOverEveryInstance) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    game = MinimalGame();
    game.settings.DisplayErrors = false;
    MakeGame(seed, seed == 3 ? 400 : 150);
    const std::vector<std::string> walk = Run(false);
    const std::vector<std::string> indexed = Run(true);
    EXPECT_GT(walk.size(), 1500u);  // a busy game, not a quiet one
    ASSERT_EQ(indexed.size(), walk.size());
    for (size_t i = 0; i < walk.size(); ++i) ASSERT_EQ(indexed[i], walk[i]) << "line " << i;
  }
}

// distance_to_object looks in boxes of growing reach: the nearest instance far away, past
// every reach and past the largest answer, comes out as the walk finds it.
TEST_F(SpatialQueries, DistanceToFarInstances) {
  const int32_t ball = AddObject("ball");
  const int32_t rock = AddObject("rock");
  for (int32_t o : {ball, rock})
    Res().objects.Get(o)->sprite = AddSprite(10, 10, 0, 0, {0, 0, 9, 9});
  struct Case {
    double rock_x;  // the only other instance's position; the ball stands at 0
    double distance;
  } cases[] = {{5, 0}, {30, 21}, {300, 291}, {70000, 69991}, {-3e5, 3e5 - 9}, {2e6, 1000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rock_x);
    Room(0).instances.clear();
    Place(0, ball, 0, 0, 100001);
    Place(0, rock, c.rock_x, 0, 100002);
    for (int32_t i = 0; i < 40; ++i) Place(0, ball, 20.0 * i, 500, 100003 + i);  // indexed
    Make().StartGame();
    CInstance* self = rt->Room()->FindById(100001);
    ASSERT_NE(self, nullptr);
    for (bool indexed : {true, false}) {
      rt->spatial_queries = indexed;
      EXPECT_EQ(Exec("return distance_to_object(rock)", self).Real(), c.distance);
    }
  }
}

// Ties on distance go to the first instance in the order the walk takes: the room's order
// (here reversed by depth) for all, the order of the object's list for an object. Four rocks
// stand at 10 pixels round (100, 100); four pebbles (children of rock) at 500 pixels round
// (400, 380), two of them outside the room; more rocks between them.
TEST_F(SpatialQueries, NearestAndFurthestTiesGoToTheWalksFirst) {
  const int32_t rock = AddObject("rock");
  const int32_t pebble = AddObject("pebble", rock);
  const int32_t sprite = AddSprite(4, 4, 2, 2, {0, 0, 3, 3});
  for (int32_t o : {rock, pebble}) Res().objects.Get(o)->sprite = sprite;
  Room(0).width = 800;
  Room(0).height = 700;
  const double near[4][2] = {{110, 100}, {90, 100}, {100, 110}, {100, 90}};
  const double far[4][2] = {{-100, 380}, {900, 380}, {400, -120}, {400, 880}};
  for (int i = 0; i < 4; ++i) {
    Place(0, rock, near[i][0], near[i][1], 100001 + i);
    Place(0, pebble, far[i][0], far[i][1], 100011 + i);
  }
  for (int i = 0; i < 49; ++i) Place(0, rock, 330 + 20 * (i % 7), 310 + 20 * (i / 7), 100021 + i);
  Make().StartGame();
  CRunRoom* room = rt->Room();
  // Depth 3 first: the room's order runs 100004, 100014, 100003, ... and the objects' lists
  // keep the order of creation.
  for (int i = 0; i < 4; ++i) {
    room->FindById(100001 + i)->depth = i;
    room->FindById(100011 + i)->depth = i;
  }
  room->SortByDepth();
  struct Case {
    const char* call;
    double expected;
  } cases[] = {
      {"instance_nearest(100, 100, all)", 100004},
      {"instance_nearest(100, 100, rock)", 100001},
      {"instance_nearest(99.5, 100, rock)", 100002},
      {"instance_nearest(100, 100, pebble)", 100011},
      {"instance_furthest(400, 380, all)", 100014},
      {"instance_furthest(400, 380, rock)", 100011},
      {"instance_furthest(400, 380, pebble)", 100011},
      {"instance_furthest(400, 381, pebble)", 100013},
      {"instance_nearest(100, 100, 100001)", kOwnerNoone},
      {"instance_nearest(100, 100, 7)", kOwnerNoone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    for (bool indexed : {true, false}) {
      rt->spatial_queries = indexed;
      EXPECT_EQ(Exec(std::string("return ") + c.call).Real(), c.expected) << indexed;
    }
  }
  // The index answers these itself rather than leaving them to the walk.
  std::vector<CInstance*> out;
  EXPECT_TRUE(room->InstancesByDistance(100, 100, -1, false, out));
  EXPECT_TRUE(room->InstancesByDistance(100, 100, rock, false, out));
  EXPECT_TRUE(room->InstancesByDistance(400, 380, rock, true, out));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0]->id, 100011);
}

// Instances well outside the room share the edge cells: the index still finds them from
// every side, as the walk does.
TEST_F(SpatialQueries, NearestAndFurthestOutsideTheRoom) {
  const int32_t rock = AddObject("rock");
  const int32_t stone = AddObject("stone");
  for (int i = 0; i < 60; ++i) Place(0, i % 3 ? rock : stone, 10.0 * i, 7.0 * i, 100001 + i);
  const double outside[][2] = {{-5000, 100}, {700, -5000}, {3000, 3000}, {-800, 900}};
  for (int i = 0; i < 4; ++i) Place(0, rock, outside[i][0], outside[i][1], 100101 + i);
  Make().StartGame();
  rt->spatial_queries = true;
  EXPECT_EQ(Exec("return instance_furthest(400, 100, all)").Real(), 100101);
  EXPECT_EQ(Exec("return instance_furthest(600, 2000, rock)").Real(), 100102);
  EXPECT_EQ(Exec("return instance_nearest(-2000, 500, all)").Real(), 100104);
  std::vector<CInstance*> out;
  EXPECT_TRUE(rt->Room()->InstancesByDistance(400, 100, -1, true, out));
  for (double x : {-3000.0, -100.0, 0.0, 150.0, 400.0, 700.0, 2500.0})
    for (double y : {-4000.0, -100.0, 100.0, 350.0, 800.0})
      for (const char* f : {"instance_nearest", "instance_furthest"})
        for (const char* target : {"all", "rock", "stone"}) {
          const std::string call = std::string("return ") + f + "(" + std::to_string(x) + ", " +
                                   std::to_string(y) + ", " + target + ")";
          SCOPED_TRACE(call);
          rt->spatial_queries = true;
          const double indexed = Exec(call).Real();
          rt->spatial_queries = false;
          EXPECT_EQ(indexed, Exec(call).Real());
        }
}

// Points and positions too far out or not numbers leave the answer to the walk, which the
// index then agrees with.
TEST_F(SpatialQueries, NearestAndFurthestFarOut) {
  const int32_t rock = AddObject("rock");
  for (int i = 0; i < 30; ++i) Place(0, rock, 15.0 * i, 7.0 * i, 100001 + i);
  Make().StartGame();
  CRunRoom* room = rt->Room();
  std::vector<CInstance*> out;
  EXPECT_FALSE(room->InstancesByDistance(std::nan(""), 0, -1, false, out));
  EXPECT_FALSE(room->InstancesByDistance(0, HUGE_VAL, -1, true, out));
  EXPECT_FALSE(room->InstancesByDistance(2e9, 0, rock, false, out));
  const char* calls[] = {
      "instance_nearest(-3000000000, 50, rock)", "instance_furthest(3000000000, 3000000000, all)",
      "instance_nearest(1000000, -1000000, all)", "instance_furthest(-999999, 999999, rock)"};
  auto answers = [&]() {
    std::vector<std::string> got;
    for (bool indexed : {true, false}) {
      rt->spatial_queries = indexed;
      for (const char* call : calls)
        got.push_back(std::to_string(Exec(std::string("return ") + call).Real()));
    }
    return got;
  };
  std::vector<std::string> got = answers();
  EXPECT_EQ(got[0], "100001.000000");
  EXPECT_EQ(got[1], "100001.000000");
  EXPECT_EQ(std::vector(got.begin(), got.begin() + 4), std::vector(got.begin() + 4, got.end()));
  // One instance far out: the queries walk, and still agree.
  room->FindById(100010)->SetPosition(-5e9, 0);
  EXPECT_FALSE(room->InstancesByDistance(0, 0, -1, false, out));
  got = answers();
  EXPECT_EQ(got[0], "100010.000000");
  EXPECT_EQ(std::vector(got.begin(), got.begin() + 4), std::vector(got.begin() + 4, got.end()));
}

}  // namespace
}  // namespace bk
