// The place functions inside a running game, where they walk the room's own lists: solid
// and non-solid, descendants, room list order, destroyed and deactivated instances.
#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

class PlaceInRoom : public RuntimeTest {};

TEST_F(PlaceInRoom, FindsWhatTheRoomListHoldsInItsOrder) {
  const RRect box{0, 0, 9, 9};
  const int32_t mover = AddObject("mover");
  const int32_t wall = AddObject("wall");
  const int32_t rock = AddObject("rock");
  const int32_t pebble = AddObject("pebble", rock);
  for (int32_t o : {mover, wall, rock, pebble})
    Res().objects.Get(o)->sprite = AddSprite(10, 10, 0, 0, box);
  Res().objects.Get(wall)->solid = true;
  Place(0, mover, 0, 0, 100001);
  Place(0, wall, 104, 0, 100002);  // first in the list, though the next lies further left
  Place(0, wall, 100, 0, 100003);
  Place(0, rock, 200, 0, 100004);
  Place(0, pebble, 300, 0, 100005);
  Place(0, wall, 400, 0, 100006);
  Place(0, wall, 500, 0, 100007);
  Make().StartGame();
  CInstance* self = rt->Room()->FindById(100001);
  ASSERT_NE(self, nullptr);
  Exec("with (100006) instance_destroy(); instance_deactivate_object(100007); return 0", self);

  struct Case {
    const char* code;
    double result;
  } cases[] = {
      {"return place_free(91, 0)", 0},
      {"return place_free(90, 0)", 1},  // touching boxes
      {"return instance_place(92, 0, wall)", 100003},
      {"return instance_place(96, 0, wall)", 100002},  // both met: the first in the list
      {"return instance_place(96, 0, all)", 100002},
      {"return place_free(200, 0) * 10 + place_empty(200, 0)", 10},  // the rock is not solid
      {"return instance_place(300, 0, rock)", 100005},               // a descendant
      {"return place_meeting(300, 0, pebble) * 10 + place_meeting(300, 0, wall)", 10},
      {"return place_free(400, 0) * 10 + place_empty(400, 0)", 11},  // destroyed
      {"return place_free(500, 0) * 10 + place_empty(500, 0)", 11},  // deactivated
      {"return instance_place(0, 0, all)", -4},                      // never itself
      {"return instance_place(0, 0, mover)", -4},
  };
  for (const auto& c : cases) {
    RValue v = Exec(c.code, self);
    EXPECT_EQ(v.Real(), c.result) << c.code << " " << v.ToStdString();
    EXPECT_EQ(self->x, 0) << c.code << ": moved back";
  }
}

}  // namespace
}  // namespace bk
