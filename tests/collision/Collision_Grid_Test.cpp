// The broad phase: the grid's answers against every box compared one by one, and a whole
// game whose collision events must come in the same order, with the same partners, with
// the room's spatial index, with the grid and with neither.
#include "runtime/Collision_Grid.h"

#include <random>

#include "runtime/Instance_Collision.h"
#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

// Instances of every awkward kind: small and large boxes, boxes outside the region or far
// away, no sprite (the -100000 box), an inverted box (a sprite whose box is empty).
class GridScene : public ::testing::Test {
 protected:
  void SetUp() override {
    auto sprite = [&](int w, int h, RRect box) {
      CSprite s;
      s.images.emplace_back(w, h, 0xFFFFFFFFu);
      s.ComputeMasks();
      s.bbox = box;
      res.sprites.Add("spr" + std::to_string(res.sprites.Count()), s);
    };
    sprite(16, 16, {0, 0, 15, 15});
    sprite(4, 4, {0, 0, 3, 3});
    sprite(8, 8, {6, 6, 2, 2});  // inverted
    for (int s = 0; s < 3; ++s) {
      CObject o;
      o.sprite = s;
      res.objects.Add("obj" + std::to_string(s), o);
    }
    CObject bare;
    res.objects.Add("bare", bare);
  }

  void Add(std::mt19937& random) {
    const int kind = int(random() % 10);
    const double x = double(int(random() % 700) - 50), y = double(int(random() % 500) - 50);
    auto inst = std::make_unique<CInstance>(&res, 100001 + int32_t(owned.size()),
                                            kind < 6   ? 0
                                            : kind < 8 ? 1
                                            : kind < 9 ? 2
                                                       : 3,
                                            x, y);
    if (kind == 5) inst->SetXscale(40);             // wider than the region
    if (kind == 7) inst->SetPosition(x * 1000, y);  // far outside
    list.push_back(inst.get());
    owned.push_back(std::move(inst));
  }

  void ExpectSameAsEveryBox(CCollisionGrid& grid, std::mt19937& random) {
    std::vector<uint32_t> found;
    for (int q = 0; q < 200; ++q) {
      const int32_t l = int32_t(random() % 800) - 100, t = int32_t(random() % 600) - 100;
      const int32_t size = int32_t(random() % 5 == 0 ? random() % 400 : random() % 20);
      RCollisionBox box{l, t, l + size, t + size};
      if (q % 17 == 0) box = {kNoBoundingBox, kNoBoundingBox, kNoBoundingBox, kNoBoundingBox};
      if (q % 23 == 0) std::swap(box.left, box.right);
      const size_t from = random() % 10 == 0 ? random() % list.size() : 0;
      std::vector<uint32_t> expected;
      for (size_t j = from; j < list.size(); ++j)
        if (BoxesOverlap(BoxOf(*list[j]), box)) expected.push_back(uint32_t(j));
      grid.Query(list, box, from, list.size(), found);
      ASSERT_EQ(found, expected) << "query " << q;
    }
  }

  GameResources res;
  std::vector<std::unique_ptr<CInstance>> owned;
  std::vector<CInstance*> list;
};

TEST_F(GridScene, FindsExactlyTheOverlappingBoxesInListOrderAfterChanges) {
  std::mt19937 random(7);
  for (int i = 0; i < 400; ++i) Add(random);
  CCollisionGrid grid;
  grid.Build(list, 600, 400);
  ASSERT_NO_FATAL_FAILURE(ExpectSameAsEveryBox(grid, random));
  // Rounds of changes: moves, sprites taken away, appended instances, entries swapped and
  // the list cut short; each round is followed by a refresh.
  for (int round = 0; round < 6; ++round) {
    const int changes = round < 3 ? 5 : 150;  // few changes, then more than a rebuild takes
    for (int c = 0; c < changes; ++c) {
      CInstance* inst = list[random() % list.size()];
      switch (random() % 4) {
        case 0:
          inst->SetPosition(inst->x + double(random() % 200) - 100, inst->y);
          break;
        case 1:
          inst->SetSprite(-1);
          break;
        case 2:
          Add(random);
          break;
        default:
          std::swap(list[random() % list.size()], list[random() % list.size()]);
          break;
      }
    }
    if (round == 4) list.resize(list.size() - 30);
    grid.Refresh(list);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsEveryBox(grid, random)) << "round " << round;
  }
}

TEST_F(GridScene, BoxesAtTheEdgeOfTheIntegerRange) {
  // Far enough out that every edge of the box saturates at the largest integer.
  for (int i = 0; i < 30; ++i)
    list.push_back(
        owned.emplace_back(std::make_unique<CInstance>(&res, 100001 + i, 0, 1e12, 5.0 * i)).get());
  ASSERT_EQ(list[0]->bbox_left, INT32_MAX);
  ASSERT_EQ(list[0]->bbox_right, INT32_MAX);
  EXPECT_TRUE(CollidesWith(*list[0], *list[1], false));
  EXPECT_TRUE(ContainsPoint(*list[0], 2147483647.0, 0, false));
  EXPECT_FALSE(ContainsPoint(*list[0], 2147483648.0, 0, false));
  CCollisionGrid grid;
  grid.Build(list, 600, 400);
  std::vector<uint32_t> found;
  grid.Query(list, BoxOf(*list[3]), 0, list.size(), found);
  EXPECT_EQ(found, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
}

// A crowded room of four kinds: solid walls, scaled balls, children of the balls and
// sprite-less ghosts, all moving. The collision events log the pair, and some move self or
// the other instance, destroy self, create instances or take the sprite away.
class BroadPhaseOrder : public RuntimeTest {
 protected:
  std::vector<std::string> Run(bool broad_phase, bool indexed = true) {
    out.clear();
    Make(12);
    rt->collision_broad_phase = broad_phase;
    rt->spatial_queries = indexed;
    EXPECT_EQ(rt->RunGame(), 0);
    return out;
  }
};

TEST_F(BroadPhaseOrder, EventsComeInTheSameOrderWithAndWithoutTheGrid) {
  const int32_t wall = AddObject("wall");
  const int32_t ball = AddObject("ball");
  const int32_t child = AddObject("child", ball);
  const int32_t ghost = AddObject("ghost");
  Res().objects.Get(wall)->sprite = AddSprite(16, 16, 8, 8, RRect{0, 0, 15, 15});
  Res().objects.Get(wall)->solid = true;
  Res().objects.Get(ball)->sprite = AddSprite(8, 8, 4, 4, RRect{0, 0, 7, 7});
  Res().objects.Get(child)->sprite = Res().objects.Get(ball)->sprite;
  const std::string log =
      "show_debug_message(string(id) + ' ' + string(other.id));"
      "r = random(100);"
      "if (r < 8) x += random(40) - 20;"
      "else if (r < 11) instance_destroy();"
      "else if (r < 14) instance_create(random(room_width), random(room_height), ball);"
      "else if (r < 16) other.y += 10;"
      "else if (r < 17) sprite_index = -1;";
  AddCode(wall, kEvCollision, wall, log);
  AddCode(wall, kEvCollision, ball, log);
  AddCode(ball, kEvCollision, ball, log);
  AddCode(ghost, kEvCollision, ball, log);
  AddCode(child, kEvCollision, wall, log);
  for (int32_t o : {wall, ball, child, ghost}) {
    AddCode(o, kEvCreate, 0, "speed = random(4); direction = random(360);");
    AddCode(o, kEvStep, kStepNormal, "move_wrap(true, true, 0)");
  }
  AddCode(ball, kEvCreate, 0, "image_xscale = 1 + random(2)");
  Room(0).width = 320;
  Room(0).height = 240;
  std::mt19937 random(3);
  const int32_t kinds[] = {wall, ball, ball, child, ghost};
  for (int i = 0; i < 300; ++i)
    Place(0, kinds[random() % 5], double(random() % 320), double(random() % 240), 100001 + i);

  const std::vector<std::string> all_pairs = Run(false);
  EXPECT_GT(all_pairs.size(), 1000u);  // a crowded scene, not a quiet one
  // Candidates from the room's spatial index, then from the grid over each object's list.
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "spatial index" : "grid");
    const std::vector<std::string> broad = Run(true, indexed);
    ASSERT_EQ(broad.size(), all_pairs.size());
    for (size_t i = 0; i < broad.size(); ++i) ASSERT_EQ(broad[i], all_pairs[i]) << "event " << i;
  }
}

}  // namespace
}  // namespace bk
