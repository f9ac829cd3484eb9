// Rooms: size, speed and colours, eight background layers, eight views, the instances and
// tiles placed in them, and per-object tables of those instances.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/Background_Class.h"
#include "resources/Object_Class.h"
#include "resources/Resource_Slot.h"
#include "support/Support_Stream.h"

namespace bk {

constexpr int32_t kRoomVersion = 541;
constexpr int32_t kRoomLayers = 8;
constexpr int32_t kRoomViews = 8;

// A position or speed as the record stores it: rounded to a whole number and clamped.
int32_t StoredInt(double v);

struct CBack {
  bool visible = false;
  bool foreground = false;
  int32_t background = -1;
  double x = 0, y = 0;
  bool tile_horizontally = true, tile_vertically = true;
  double horizontal_speed = 0, vertical_speed = 0;
  double x_scale = 1, y_scale = 1;
  int32_t blend = 0xFFFFFF;
  double alpha = 1;
  bool stretch = false;  // as stored; the scales hold its effect
};

struct CView {
  bool visible = false;
  int32_t view_x = 0, view_y = 0, view_width = 640, view_height = 480;
  int32_t port_x = 0, port_y = 0, port_width = 640, port_height = 480;
  double angle = 0;
  int32_t horizontal_border = 32, vertical_border = 32;
  int32_t horizontal_speed = -1, vertical_speed = -1;  // -1 unlimited
  int32_t object = -1;                                 // the object followed
};

// An instance placed in the room; the runtime makes the live instance from it.
struct RRoomInstance {
  double x = 0, y = 0;
  int32_t object = -1;
  int32_t id = 0;
  std::string creation_code;
};

struct RTile {
  double x = 0, y = 0;
  int32_t background = -1;
  int32_t left = 0, top = 0, width = 0, height = 0;
  double depth = 0;
  int32_t id = 0;
  double x_scale = 1, y_scale = 1;
  int32_t blend = 0xFFFFFF;
  double alpha = 1;
  bool visible = true;
};

class CRoom {
 public:
  std::string caption;
  int32_t speed = 30;
  int32_t width = 640, height = 480;
  bool persistent = false;
  int32_t background_color = 0xC0C0C0;
  bool draw_background_color = true;
  std::array<CBack, kRoomLayers> backgrounds;
  bool views_enabled = false;
  std::array<CView, kRoomViews> views;
  std::string creation_code;
  std::vector<RRoomInstance> instances;
  std::vector<RTile> tiles;
  // Positions in instances, per object index: the instances of exactly that object, and
  // those of that object or of any object descending from it.
  std::vector<std::vector<int32_t>> instances_by_object;
  std::vector<std::vector<int32_t>> instances_by_ancestor;

  // The record after the exists flag and the name. Stretched layers take their scales from
  // the backgrounds loaded before; the per-object tables are built from objects. False for
  // a wrong version or more than 8 layers or views.
  bool Read(CStream& s, const ResourceTable<CBackground>& backgrounds_table,
            const ResourceTable<CObject>& objects);
  void Write(CStream& s) const;
  // Sets a stretched layer's scales from its background's picture.
  void ApplyStretch(CBack& layer, const ResourceTable<CBackground>& backgrounds_table) const;
  void BuildObjectTables(const ResourceTable<CObject>& objects);
};

}  // namespace bk
