// Built-in variables and constants.
#include "runtime/Variable_BuiltIn.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <span>
#include <type_traits>
#include <utility>

#include "runtime/Run_Main.h"
#include "script/Code_Constant.h"
#include "script/Code_Function.h"
#include "script/Variable_Main.h"

namespace bk {

namespace {

// The cast holds only because the runtime must be the script state's host, as
// RegisterBuiltinVariables requires.
CRuntime& R(ScriptState& s) {
  return static_cast<CRuntime&>(s.Host());
}
// The downcast is unchecked, so every script instance that reaches these accessors has to be a
// CInstance.
CInstance* I(CScriptInstance* i) {
  return static_cast<CInstance*>(i);
}
// The element of an array variable: an index outside the range uses element 0.
size_t Element(int32_t index, int32_t size) {
  // With a size of 8, index 3 gives 3, while 8 and -1 both give 0. An out-of-range write therefore
  // changes element 0 instead of failing.
  return index >= 0 && index < size ? size_t(index) : 0;
}
bool Flag(const RValue& v) {
  // The value is rounded first, so 0.7 is true, while 0.4 and any negative value are false.
  return RoundReal(v.Real()) > 0.5;
}
bool InRange(int32_t v, int32_t low, int32_t high) {
  // Both bounds are inclusive, so InRange(3, 0, 3) is true.
  return v >= low && v <= high;
}

using G = BuiltinGetter;
using S = BuiltinSetter;

// A getter and, for a variable whose value is always a real, the same value as a real (what
// the interpreter's numeric paths read).
struct Getter {
  // Being implicit lets a Row take a bare BuiltinGetter such as ArgumentArrayGet, or a string-only
  // GlobalGetter result, without wrapping; real then stays null.
  Getter(BuiltinGetter g) : get(g) {}  // NOLINT: implicit by design
  Getter(BuiltinGetter g, BuiltinRealGetter r) : get(g), real(r) {}
  BuiltinGetter get = nullptr;
  // When this is null, the variable is registered without a real getter and is read only through
  // get.
  BuiltinRealGetter real = nullptr;
};

// Both getters of an instance variable from a captureless f(CInstance*) giving a number;
// 0 without an instance.
template <class F>
Getter InstanceGetter(F) {
  // Both lambdas are captureless so that they convert to plain function pointers. They cannot hold
  // F, so they build a fresh F{} on every call, which is why F must be a captureless lambda. Bools
  // and ints come back as reals, and a null instance reads as 0.
  return {[](ScriptState&, CScriptInstance* i, int32_t, RValue& o) {
            o.SetReal(i ? double(F{}(I(i))) : 0);
          },
          [](ScriptState&, CScriptInstance* i, int32_t) { return i ? double(F{}(I(i))) : 0.0; }};
}

// The getters of a global variable from a captureless f(ScriptState&, index) giving a number
// or a string; a real getter only for numbers.
template <class F>
Getter GlobalGetter(F) {
  const BuiltinGetter get = [](ScriptState& s, CScriptInstance*, int32_t idx, RValue& o) {
    // RValue is built from whatever F returns, a number or a string_view, so one getter serves
    // both kinds.
    o = RValue(F{}(s, idx));
  };
  // The choice is made at compile time from F's return type: room_width, which returns a double,
  // gets both getters, while room_caption, which returns a string_view, gets only get.
  if constexpr (std::is_arithmetic_v<decltype(F{}(std::declval<ScriptState&>(), 0))>)
    return {get, [](ScriptState& s, CScriptInstance*, int32_t idx) { return double(F{}(s, idx)); }};
  else
    return get;
}

// Instance variables: a plain double field, read and written directly.
#define PLAIN(field)                                                                 \
  GET(in->field), S([](ScriptState&, CScriptInstance* i, int32_t, const RValue& v) { \
    if (i) I(i)->field = v.Real();                                                   \
  })
// The expression names the instance `in`. It is evaluated only with a non-null instance, because
// InstanceGetter checks for null first.
#define GET(expr) InstanceGetter([](CInstance* in) { return expr; })
// A write with no instance is ignored. The (void)v keeps statements that do not read the value
// free of unused-variable warnings.
#define SET(stmt)                                                    \
  S([](ScriptState&, CScriptInstance* i, int32_t, const RValue& v) { \
    if (!i) return;                                                  \
    CInstance* in = I(i);                                            \
    (void)v;                                                         \
    stmt;                                                            \
  })
// Global variables.
#define GGET(expr)                               \
  GlobalGetter([](ScriptState& s, int32_t idx) { \
    CRuntime& r = R(s);                          \
    (void)r;                                     \
    (void)idx;                                   \
    return expr;                                 \
  })
// The statement can use r, idx and v. The casts to void silence warnings for statements that leave
// them unused.
#define GSET(stmt)                                                       \
  S([](ScriptState& s, CScriptInstance*, int32_t idx, const RValue& v) { \
    CRuntime& r = R(s);                                                  \
    (void)r;                                                             \
    (void)idx;                                                           \
    (void)v;                                                             \
    stmt;                                                                \
  })

// A null set marks the variable read-only, since registration passes set != nullptr as its
// writability.
struct Row {
  const char* name;
  Getter get;
  S set;
};

// The current room's settings; a record of defaults when there is no room.
CRoom& RoomSettings(CRuntime& r) {
  // With no room, reads give this record's defaults and writes land in it. It is per thread and
  // lasts, so a value written with no room is read back later while there is still no room.
  static thread_local CRoom none;
  return r.Room() ? r.Room()->settings : none;
}
CBack& Layer(CRuntime& r, int32_t idx) {
  // An out-of-range layer index uses layer 0, so writing background_x at such an index moves the
  // first layer.
  return RoomSettings(r).backgrounds[Element(idx, kRoomLayers)];
}
CView& View(CRuntime& r, int32_t idx) {
  return RoomSettings(r).views[Element(idx, kRoomViews)];
}
const TBitmap32* LayerImage(CRuntime& r, int32_t idx) {
  // An unknown background index gives no image, so background_width and background_height read 0.
  const CBackground* b = r.res.backgrounds.Get(Layer(r, idx).background);
  return b ? &b->image : nullptr;
}
std::tm LocalTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // localtime_r fills a local copy rather than a shared static one. Each current_* read calls
  // time() again, so two reads can come from different seconds.
  localtime_r(&t, &tm);
  return tm;
}
double Clamp01(double v) {
  // 1.5 becomes 1 and -0.2 becomes 0. A NaN fails both tests and passes through unchanged.
  return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Table order fixes the variable ids, starting with these instance rows, so inserting or moving a
// row shifts the id of every later variable. Rows written through an instance setter (x, y, the
// speeds, direction, sprite, scales, angle, mask) let that setter update whatever it keeps in
// step, while PLAIN rows change only the field.
const Row kInstanceRows[] = {
    {"x", GET(in->x), SET(in->SetPosition(v.Real(), in->y))},
    {"y", GET(in->y), SET(in->SetPosition(in->x, v.Real()))},
    {"xprevious", PLAIN(xprevious)},
    {"yprevious", PLAIN(yprevious)},
    {"xstart", PLAIN(xstart)},
    {"ystart", PLAIN(ystart)},
    {"hspeed", GET(in->hspeed), SET(in->SetHspeed(v.Real()))},
    {"vspeed", GET(in->vspeed), SET(in->SetVspeed(v.Real()))},
    {"direction", GET(in->direction), SET(in->SetDirection(v.Real()))},
    {"speed", GET(in->speed), SET(in->SetSpeed(v.Real()))},
    {"friction", PLAIN(friction)},
    {"gravity", PLAIN(gravity)},
    {"gravity_direction", PLAIN(gravity_direction)},
    {"object_index", GET(in->object_index), nullptr},
    {"id", GET(in->id), nullptr},
    {"alarm", G([](ScriptState&, CScriptInstance* i, int32_t idx, RValue& o) {
       // Reads and writes both pick their alarm through Element, so alarm[-1] is alarm[0].
       o.SetReal(i ? I(i)->alarm[Element(idx, kAlarmCount)] : 0);
     }),
     S([](ScriptState&, CScriptInstance* i, int32_t idx, const RValue& v) {
       // The count is rounded to an integer, so 2.6 steps are stored as 3.
       if (i) I(i)->alarm[Element(idx, kAlarmCount)] = RoundInt32(v.Real());
     })},
    {"solid", GET(in->solid ? 1 : 0), SET(in->solid = Flag(v))},
    {"visible", GET(in->visible ? 1 : 0), SET(in->visible = Flag(v))},
    {"persistent", GET(in->persistent ? 1 : 0), SET(in->persistent = Flag(v))},
    {"depth", PLAIN(depth)},
    {"bbox_left", GET(in->bbox_left), nullptr},
    {"bbox_right", GET(in->bbox_right), nullptr},
    {"bbox_top", GET(in->bbox_top), nullptr},
    {"bbox_bottom", GET(in->bbox_bottom), nullptr},
    {"sprite_index", GET(in->sprite_index), SET(in->SetSprite(RoundInt32(v.Real())))},
    {"image_index", PLAIN(image_index)},
    {"image_single", GET(in->image_speed != 0 ? -1 : in->image_index),
     SET(
         if (v.Real() >= 0) {
           // A non-negative value freezes the animation on that frame: image_single = 3 sets
           // image_index 3 and image_speed 0, and reads give 3. A negative value restores
           // image_speed 1, and reads then give -1.
           in->image_index = v.Real();
           in->image_speed = 0;
         } else { in->image_speed = 1; })},
    {"image_number", GET(in->ImageNumber()), nullptr},
    {"sprite_width", GET(in->SpriteWidth()), nullptr},
    {"sprite_height", GET(in->SpriteHeight()), nullptr},
    {"sprite_xoffset", GET(in->SpriteXoffset()), nullptr},
    {"sprite_yoffset", GET(in->SpriteYoffset()), nullptr},
    {"image_xscale", GET(in->image_xscale), SET(in->SetXscale(v.Real()))},
    {"image_yscale", GET(in->image_yscale), SET(in->SetYscale(v.Real()))},
    {"image_angle", GET(in->image_angle), SET(in->SetAngle(v.Real()))},
    {"image_alpha", PLAIN(image_alpha)},
    {"image_blend", GET(in->image_blend), SET(in->image_blend = uint32_t(RoundInt32(v.Real())))},
    {"image_speed", PLAIN(image_speed)},
    {"mask_index", GET(in->mask_index), SET(in->SetMask(RoundInt32(v.Real())))},
    {"path_index", GET(in->path_index), nullptr},
    {"path_position", GET(in->path_position), SET(in->path_position = Clamp01(v.Real()))},
    {"path_positionprevious", GET(in->path_positionprevious),
     SET(in->path_positionprevious = Clamp01(v.Real()))},
    {"path_speed", PLAIN(path_speed)},
    {"path_scale", PLAIN(path_scale)},
    {"path_orientation", PLAIN(path_orientation)},
    {"path_endaction", GET(in->path_endaction), SET(in->path_endaction = RoundInt32(v.Real()))},
    {"timeline_index", GET(in->timeline_index), SET(in->timeline_index = RoundInt32(v.Real()))},
    {"timeline_position", PLAIN(timeline_position)},
    {"timeline_speed", PLAIN(timeline_speed)},
    {"timeline_running", GET(in->timeline_running ? 1 : 0), SET(in->timeline_running = Flag(v))},
    {"timeline_loop", GET(in->timeline_loop ? 1 : 0), SET(in->timeline_loop = Flag(v))},
};

// Eight-element layer and view arrays.
#define LAYER(name, field, conv) \
  { name, GGET(double(Layer(r, idx).field)), GSET(Layer(r, idx).field = conv) }
// Like LAYER, each view row reads and writes the element chosen by Element, so a bad index reads
// or changes view 0.
#define VIEW(name, field, conv) \
  { name, GGET(double(View(r, idx).field)), GSET(View(r, idx).field = conv) }
// REAL, INT and BOOL read v, so they only work inside a GSET statement, where v is bound.
#define REAL (v.Real())
#define INT (RoundInt32(v.Real()))
#define BOOL (Flag(v))

// These ids follow the instance rows. Writing room calls RoomGoto rather than storing the value.
// transition_steps is kept at 1 or more, so writing 0 or -5 stores 1. room_first and room_last
// read -1 with an empty room order, and instance_id reads kOwnerNoone for an index with no
// instance.
const Row kGlobalRowsA[] = {
    {"argument_relative", GGET(r.event.argument_relative ? 1.0 : 0.0), nullptr},
    {"argument", ArgumentArrayGet, ArgumentArraySet},
    {"argument0", ArgumentNGet<0>, ArgumentNSet<0>},
    {"argument1", ArgumentNGet<1>, ArgumentNSet<1>},
    {"argument2", ArgumentNGet<2>, ArgumentNSet<2>},
    {"argument3", ArgumentNGet<3>, ArgumentNSet<3>},
    {"argument4", ArgumentNGet<4>, ArgumentNSet<4>},
    {"argument5", ArgumentNGet<5>, ArgumentNSet<5>},
    {"argument6", ArgumentNGet<6>, ArgumentNSet<6>},
    {"argument7", ArgumentNGet<7>, ArgumentNSet<7>},
    {"argument8", ArgumentNGet<8>, ArgumentNSet<8>},
    {"argument9", ArgumentNGet<9>, ArgumentNSet<9>},
    {"argument10", ArgumentNGet<10>, ArgumentNSet<10>},
    {"argument11", ArgumentNGet<11>, ArgumentNSet<11>},
    {"argument12", ArgumentNGet<12>, ArgumentNSet<12>},
    {"argument13", ArgumentNGet<13>, ArgumentNSet<13>},
    {"argument14", ArgumentNGet<14>, ArgumentNSet<14>},
    {"argument15", ArgumentNGet<15>, ArgumentNSet<15>},
    {"room", GGET(double(r.g.room)), GSET(r.RoomGoto(INT))},
    {"room_first", GGET(double(r.res.room_order.empty() ? -1 : r.res.room_order.front())), nullptr},
    {"room_last", GGET(double(r.res.room_order.empty() ? -1 : r.res.room_order.back())), nullptr},
    {"transition_kind", GGET(double(r.g.transition_kind)), GSET(r.g.transition_kind = INT)},
    {"transition_steps", GGET(double(r.g.transition_steps)),
     GSET(r.g.transition_steps = std::max(1, INT))},
    {"score", GGET(double(r.g.score)), GSET(r.g.score = INT)},
    {"lives", GGET(double(r.g.lives)), GSET(r.SetLives(INT))},
    {"health", GGET(r.g.health), GSET(r.SetHealth(REAL))},
    {"game_id", GGET(double(r.game.game_id)), nullptr},
    {"working_directory", GGET(std::string_view(r.options.working_directory)), nullptr},
    {"temp_directory", GGET(std::string_view(r.options.temp_directory)), nullptr},
    {"program_directory", GGET(std::string_view(r.options.program_directory)), nullptr},
    {"instance_count", GGET(double(r.Room() ? r.Room()->InstanceCount() : 0)), nullptr},
    {"instance_id",
     GGET(double(r.Room() && r.Room()->InstanceAt(idx) ? r.Room()->InstanceAt(idx)->id
                                                       : kOwnerNoone)),
     nullptr},
    {"room_width", GGET(double(RoomSettings(r).width)), nullptr},
    {"room_height", GGET(double(RoomSettings(r).height)), nullptr},
    {"room_caption", GGET(std::string_view(RoomSettings(r).caption)),
     GSET(RoomSettings(r).caption = std::string(v.String()))},
    {"room_speed", GGET(double(RoomSettings(r).speed)), GSET(r.SetRoomSpeed(REAL))},
    {"room_persistent", GGET(RoomSettings(r).persistent ? 1.0 : 0.0),
     GSET(RoomSettings(r).persistent = BOOL)},
    {"background_color", GGET(double(RoomSettings(r).background_color)),
     GSET(RoomSettings(r).background_color = INT)},
    {"background_showcolor", GGET(RoomSettings(r).draw_background_color ? 1.0 : 0.0),
     GSET(RoomSettings(r).draw_background_color = BOOL)},
    LAYER("background_visible", visible, BOOL),
    LAYER("background_foreground", foreground, BOOL),
    LAYER("background_index", background, INT),
    LAYER("background_x", x, REAL),
    LAYER("background_y", y, REAL),
    LAYER("background_htiled", tile_horizontally, BOOL),
    LAYER("background_vtiled", tile_vertically, BOOL),
    LAYER("background_xscale", x_scale, REAL),
    LAYER("background_yscale", y_scale, REAL),
    LAYER("background_hspeed", horizontal_speed, REAL),
    LAYER("background_vspeed", vertical_speed, REAL),
    LAYER("background_blend", blend, INT),
    LAYER("background_alpha", alpha, REAL),
    {"background_width", GGET(double(LayerImage(r, idx) ? LayerImage(r, idx)->width : 0)), nullptr},
    {"background_height", GGET(double(LayerImage(r, idx) ? LayerImage(r, idx)->height : 0)),
     nullptr},
    {"view_enabled", GGET(RoomSettings(r).views_enabled ? 1.0 : 0.0),
     GSET(RoomSettings(r).views_enabled = BOOL)},
    {"view_current", GGET(double(r.g.view_current)), nullptr},
    VIEW("view_visible", visible, BOOL),
    VIEW("view_xview", view_x, INT),
    VIEW("view_yview", view_y, INT),
    VIEW("view_wview", view_width, INT),
    VIEW("view_hview", view_height, INT),
    VIEW("view_xport", port_x, INT),
    VIEW("view_yport", port_y, INT),
    VIEW("view_wport", port_width, INT),
    VIEW("view_hport", port_height, INT),
    VIEW("view_angle", angle, REAL),
    VIEW("view_hborder", horizontal_border, INT),
    VIEW("view_vborder", vertical_border, INT),
    VIEW("view_hspeed", horizontal_speed, INT),
    VIEW("view_vspeed", vertical_speed, INT),
    VIEW("view_object", object, INT),
};

// These ids follow kGlobalRowsA. current_time is the runtime clock's microseconds divided by 1000.
// Writing show_score also sets score_shown_explicitly, and the error rows read and write the
// script state's error record directly.
const Row kGlobalRowsB[] = {
    {"mouse_x", GGET(r.input.state.mouse_x), nullptr},
    {"mouse_y", GGET(r.input.state.mouse_y), nullptr},
    // Key codes outside 0..255 and buttons outside 0..3 are ignored on write; 0 (no button)
    // stays writable, as games clear the last button before waiting for the next one.
    {"mouse_button", GGET(double(r.input.state.mouse_button)),
     GSET(if (InRange(INT, 0, 3)) r.input.state.mouse_button = INT)},
    {"mouse_lastbutton", GGET(double(r.input.state.mouse_lastbutton)),
     GSET(if (InRange(INT, 0, 3)) r.input.state.mouse_lastbutton = INT)},
    {"keyboard_key", GGET(double(r.input.state.keyboard_key)),
     GSET(if (InRange(INT, 0, 255)) r.input.state.keyboard_key = INT)},
    {"keyboard_lastkey", GGET(double(r.input.state.keyboard_lastkey)),
     GSET(if (InRange(INT, 0, 255)) r.input.state.keyboard_lastkey = INT)},
    {"keyboard_lastchar", GGET(std::string_view(r.input.state.keyboard_lastchar)),
     GSET(r.input.state.keyboard_lastchar = std::string(v.String()))},
    {"keyboard_string", GGET(std::string_view(r.input.state.keyboard_string)),
     GSET(r.input.state.keyboard_string = std::string(v.String()))},
    {"cursor_sprite", GGET(double(r.g.cursor_sprite)), GSET(r.g.cursor_sprite = INT)},
    {"show_score", GGET(r.g.show_score ? 1.0 : 0.0),
     GSET(r.g.show_score = BOOL; r.g.score_shown_explicitly = true)},
    {"show_lives", GGET(r.g.show_lives ? 1.0 : 0.0), GSET(r.g.show_lives = BOOL)},
    {"show_health", GGET(r.g.show_health ? 1.0 : 0.0), GSET(r.g.show_health = BOOL)},
    {"caption_score", GGET(std::string_view(r.g.caption_score)),
     GSET(r.g.caption_score = std::string(v.String()))},
    {"caption_lives", GGET(std::string_view(r.g.caption_lives)),
     GSET(r.g.caption_lives = std::string(v.String()))},
    {"caption_health", GGET(std::string_view(r.g.caption_health)),
     GSET(r.g.caption_health = std::string(v.String()))},
    {"fps", GGET(double(r.g.fps)), nullptr},
    {"current_time", GGET(double(r.Clock().time_us() / 1000)), nullptr},
    {"current_year", GGET(double(LocalTime().tm_year + 1900)), nullptr},
    {"current_month", GGET(double(LocalTime().tm_mon + 1)), nullptr},
    {"current_day", GGET(double(LocalTime().tm_mday)), nullptr},
    {"current_weekday", GGET(double(LocalTime().tm_wday)), nullptr},
    {"current_hour", GGET(double(LocalTime().tm_hour)), nullptr},
    {"current_minute", GGET(double(LocalTime().tm_min)), nullptr},
    {"current_second", GGET(double(LocalTime().tm_sec)), nullptr},
    {"event_type", GGET(double(r.event.type)), nullptr},
    {"event_number", GGET(double(r.event.number)), nullptr},
    {"event_object", GGET(double(r.event.object)), nullptr},
    {"event_action", GGET(double(r.event.action)), nullptr},
    {"secure_mode", GGET(r.options.secure_mode ? 1.0 : 0.0), nullptr},
    {"debug_mode", GGET(r.game.debug_flag ? 1.0 : 0.0), nullptr},
    {"error_occurred", GGET(s.error.occurred ? 1.0 : 0.0), GSET(s.error.occurred = BOOL)},
    {"error_last", GGET(std::string_view(s.error.last)),
     GSET(s.error.last = std::string(v.String()))},
    {"brovik_version", GGET(800.0), nullptr},
};

}  // namespace

void RegisterBuiltinVariables(ScriptState& state) {
  // The span order, instance rows first and then A and B, is the order in which the variables are
  // registered and given their ids.
  const std::span<const Row> tables[] = {kInstanceRows, kGlobalRowsA, kGlobalRowsB};
  for (const std::span<const Row>& rows : tables)
    for (const Row& row : rows)
      RegisterBuiltinVariable(state, row.name, row.get.get, row.set, row.set != nullptr,
                              row.get.real);
}

}  // namespace bk
