// The placement and collision functions answer through the room's spatial index exactly as
// a walk over every instance does: random crowded games whose instances move, scale,
// rotate, change sprite and mask, are created, destroyed, changed, deactivated and sorted
// by depth between the queries, run with and without the index, must log the same answers
// and the same collision events.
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
        " + ' ' + string(distance_to_object(o)) + ' ' + string(distance_to_object(ball));";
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
      AddCode(o, kEvCreate, 0, "speed = random(3); direction = random(360);");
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
    for (int i = 1; i < count; ++i)
      Place(0, kinds[random() % 8], double(random() % 440) - 20, double(random() % 340) - 20,
            100001 + i);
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

}  // namespace
}  // namespace bk
