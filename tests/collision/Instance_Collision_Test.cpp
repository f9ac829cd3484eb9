#include "runtime/Instance_Collision.h"

#include <gtest/gtest.h>

namespace bk {
namespace {

// A game with sprites 0 (16x16 solid), 1 (16x16, only the left 4 columns solid) and
// objects 0 and 1 using them, plus object 2 with no sprite.
class CollisionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AddSprite("solid", TBitmap32(16, 16, 0xFF000000u), 0, 0);
    TBitmap32 left(16, 16, 0x00000000u);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 4; ++x) left.At(x, y) = 0xFF000000u;
    AddSprite("left", left, 0, 0);
    for (int32_t sprite : {0, 1, -1}) {
      CObject object;
      object.sprite = sprite;
      res.objects.Add("obj" + std::to_string(sprite), object);
    }
  }

  void AddSprite(const std::string& name, const TBitmap32& image, int ox, int oy) {
    CSprite s;
    s.origin_x = ox;
    s.origin_y = oy;
    s.images.push_back(image);
    s.masks.push_back(BuildMask(&image, 0, kMaskPrecise, {}, kMaskBoxFull));
    s.bbox = s.masks[0].bbox;
    res.sprites.Add(name, s);
  }

  CInstance Make(int32_t object, double x, double y) {
    return CInstance(&res, next_id++, object, x, y);
  }

  GameResources res;
  int32_t next_id = 100001;
};

TEST_F(CollisionFixture, BoxesThenMasks) {
  CInstance a = Make(0, 0, 0);
  CInstance touching = Make(0, 16, 0);
  CInstance overlapping = Make(0, 15, 0);
  EXPECT_FALSE(CollidesWith(a, touching, false));
  EXPECT_TRUE(CollidesWith(a, overlapping, false));
  EXPECT_TRUE(CollidesWith(a, overlapping, true));
  EXPECT_FALSE(CollidesWith(a, a, false)) << "never with itself";

  // The transparent part of a sprite collides by box only.
  CInstance left = Make(1, 0, 0);
  CInstance beside = Make(0, 8, 0);
  EXPECT_TRUE(CollidesWith(left, beside, false));
  EXPECT_FALSE(CollidesWith(left, beside, true));
  // Mirrored about x = 16, the solid columns lie at 13..16.
  CInstance mirrored = Make(1, 16, 0);
  mirrored.SetXscale(-1);
  EXPECT_LE(mirrored.bbox_left, 1);
  EXPECT_EQ(mirrored.bbox_right, 16);
  EXPECT_TRUE(ContainsPoint(mirrored, 16, 5, true));
  EXPECT_TRUE(ContainsPoint(mirrored, 13, 5, true));
  EXPECT_FALSE(ContainsPoint(mirrored, 12, 5, true));
  EXPECT_TRUE(CollidesWith(mirrored, Make(0, -4, 0), false));
  EXPECT_FALSE(CollidesWith(mirrored, Make(0, -4, 0), true));
  EXPECT_TRUE(CollidesWith(mirrored, Make(0, -2, 0), true));

  overlapping.destroyed = true;
  EXPECT_FALSE(CollidesWith(a, overlapping, false));
  EXPECT_FALSE(ContainsPoint(overlapping, 20, 5, false));
}

TEST_F(CollisionFixture, InstanceWithoutSprite) {
  CInstance none = Make(2, 50, 50);
  EXPECT_EQ(none.bbox_left, -100000);
  EXPECT_EQ(none.bbox_bottom, -100000);
  CInstance a = Make(0, 50, 50);
  EXPECT_FALSE(CollidesWith(a, none, true));
  EXPECT_FALSE(ContainsPoint(none, -100000, -100000, true));
  EXPECT_TRUE(ContainsPoint(none, -100000, -100000, false));
}

TEST_F(CollisionFixture, ShapesAgainstInstances) {
  CInstance left = Make(1, 100, 100);  // solid at x 100..103, y 100..115
  EXPECT_TRUE(MeetsRectangle(left, 103, 110, 90, 120, true)) << "corners in any order";
  EXPECT_FALSE(MeetsRectangle(left, 104, 100, 115, 115, true));
  EXPECT_TRUE(MeetsRectangle(left, 104, 100, 115, 115, false));
  EXPECT_FALSE(MeetsRectangle(left, 116, 100, 120, 115, false)) << "touching the box";
  // A circle of radius 0 is a point: the rectangle test decides.
  EXPECT_TRUE(MeetsEllipse(left, 101, 105, 101, 105, true));
  EXPECT_FALSE(MeetsEllipse(left, 110, 105, 110, 105, true));
  EXPECT_TRUE(MeetsEllipse(left, 96, 96, 106, 106, true));
  // An ellipse whose box overlaps only at the instance's corner, but misses it.
  EXPECT_FALSE(MeetsEllipse(left, 80, 80, 101, 101, false));
  EXPECT_TRUE(MeetsLine(left, 90, 90, 120, 120, true));
  EXPECT_FALSE(MeetsLine(left, 105, 90, 120, 120, true));
  EXPECT_TRUE(MeetsLine(left, 105, 90, 120, 120, false));
  EXPECT_FALSE(MeetsLine(left, 90, 90, 120, 95, false)) << "passes above the box";
}

}  // namespace
}  // namespace bk
