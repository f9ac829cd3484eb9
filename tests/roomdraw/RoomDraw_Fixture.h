// Games run headless with a real offscreen display, so whole frames can be read back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/Graphics_Main.h"
#include "runtime/Run_Display.h"
#include "runtime/Runtime_Fixture.h"

namespace bk {

// Colours as the game writes them (0xBBGGRR).
constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0x000000,
              kGrey = 0x808080;
constexpr int kWindowColor = 0x00FFFF;

class RoomDrawTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RDisplaySettings settings;
    settings.window_color = kWindowColor;
    std::string error;
    auto graphics = CDisplayFrontEnd::OpenGraphics(settings, "test", true, true, error);
    if (!graphics) GTEST_SKIP() << "no offscreen display in this environment: " << error;
    display = std::make_unique<CHeadlessFrontEnd>(std::move(graphics));
  }
  void TearDown() override {
    rt.reset();
    display.reset();
  }

  // One opaque w × h image of one colour (0xBBGGRR) per entry of `colors`.
  static TBitmap32 Solid(int w, int h, int color) {
    const uint32_t c = 0xFF000000u | uint32_t(color & 0xFF) << 16 | uint32_t(color & 0xFF00) |
                       uint32_t(color >> 16 & 0xFF);
    return TBitmap32(w, h, c);
  }
  int32_t AddSolidSprite(int w, int h, int color, int ox = 0, int oy = 0) {
    CSprite s;
    s.origin_x = ox;
    s.origin_y = oy;
    s.images.push_back(Solid(w, h, color));
    s.ComputeMasks();
    Res().sprites.Add("spr" + std::to_string(Res().sprites.Count()), s);
    return Res().sprites.Count() - 1;
  }
  int32_t AddBackground(const TBitmap32& image) {
    CBackground b;
    b.image = image;
    Res().backgrounds.Add("back" + std::to_string(Res().backgrounds.Count()), b);
    return Res().backgrounds.Count() - 1;
  }
  int32_t AddDrawnObject(int32_t sprite, double depth) {
    const int32_t o = AddObject("obj" + std::to_string(Res().objects.Count()));
    Res().objects.Get(o)->sprite = sprite;
    Res().objects.Get(o)->depth = depth;
    return o;
  }
  // A room of w × h with a background colour and nothing else. The game's own first room
  // leaves the room order, so the first room added is where the game starts.
  int32_t AddPlainRoom(int w, int h, int color = kBlack) {
    if (!Res().room_order.empty() && Res().room_order[0] == 0)
      Res().room_order.erase(Res().room_order.begin());
    const int32_t r = AddRoom("room" + std::to_string(Res().rooms.Count()));
    Room(r).width = w;
    Room(r).height = h;
    Room(r).background_color = color;
    Room(r).draw_background_color = true;
    return r;
  }

  // The game started with the display: the first room is entered and drawn.
  CRuntime& Start() {
    Make();
    rt->SetFrontEnd(display.get());
    rt->StartGame();
    return *rt;
  }
  CGraphics& G() { return *display->Graphics(); }
  int Pixel(int x, int y) { return G().device.get_pixel(x, y); }

  std::unique_ptr<CHeadlessFrontEnd> display;
};

}  // namespace bk
