// The path functions of the script language: the table of paths (adding, duplicating,
// assigning, appending and deleting; new paths are named "__newpath" + index and a deleted
// index is never given out again), the queries and edits of one path, following a path,
// draw_path, and the path actions.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/Function_Graphics_Args.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "motion/Motion_Family.h"
#include "motion/Path_Follow.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"

namespace bk {
namespace {

using namespace args;

CMotionFamily& Family(const RFunctionCall& c) {
  return *static_cast<CMotionFamily*>(c.data);
}
// The paths live in the game's resource table, shared with the rest of the runtime.
ResourceTable<CPath>& Table(const RFunctionCall& c) {
  return Family(c).runtime.game.resources.paths;
}
// Null for an index that is out of range or for a deleted path.
CPath* PathArg(const RFunctionCall& c, int i) {
  return Family(c).Path(Int(c, i));
}
CInstance* Self(const RFunctionCall& c) {
  return dynamic_cast<CInstance*>(c.self);
}
void Error(const RFunctionCall& c, const char* text) {
  ReportActionError(c.state, text, false);
}

// A new slot holding `path`, named after its index; returns the index.
int32_t AddPath(const RFunctionCall& c, CPath path) {
  // The index is the current count, so a new path always takes a new slot at the end. Deleted
  // slots stay in the table and keep counting. For example, with paths 0 to 2 and path 1 deleted,
  // the next add gives 3, named "__newpath3".
  ResourceTable<CPath>& table = Table(c);
  const int32_t index = table.Count();
  table.Add("__newpath" + std::to_string(index), std::move(path));
  Family(c).PathChanged(index);
  // The resources are re-indexed so that later lookups by name see the new path.
  Family(c).runtime.IndexResources();
  return index;
}

// Runs edit on path argument 0 and renews its polyline; nothing for a missing path.
template <class Edit>
void EditPath(const RFunctionCall& c, Edit edit) {
  CPath* path = PathArg(c, 0);
  if (!path) return;
  edit(*path);
  // Whatever the edit did, the family is told the path changed.
  Family(c).PathChanged(Int(c, 0));
}

// ---- the table ----

void F_path_exists(const RFunctionCall& c, RValue& r) {
  r.SetReal(PathArg(c, 0) ? 1 : 0);
}
void F_path_name(const RFunctionCall& c, RValue& r) {
  // The name is stored at the same index as the path. A missing path reads "<undefined>".
  r.SetString(PathArg(c, 0) ? Table(c).names[size_t(Int(c, 0))] : std::string("<undefined>"));
}
void F_path_add(const RFunctionCall& c, RValue& r) {
  r.SetReal(AddPath(c, CPath()));
}
void F_path_duplicate(const RFunctionCall& c, RValue& r) {
  const CPath* path = PathArg(c, 0);
  if (!path) {
    Error(c, "Trying to duplicate non-existing path.");
    // -1 marks the failed duplicate.
    r.SetReal(-1);
    return;
  }
  r.SetReal(AddPath(c, *path));
}
void F_path_assign(const RFunctionCall& c, RValue&) {
  CPath* to = PathArg(c, 0);
  const CPath* from = PathArg(c, 1);
  if (!to || !from) {
    Error(c, "Error assigning a path.");
    return;
  }
  // Assigning a path to itself skips the copy but is still reported as a change.
  if (to != from) *to = *from;
  Family(c).PathChanged(Int(c, 0));
}
void F_path_append(const RFunctionCall& c, RValue&) {
  CPath* to = PathArg(c, 0);
  const CPath* from = PathArg(c, 1);
  if (!to) {
    Error(c, "Appending to non-existing path.");
    return;
  }
  if (!from) {
    Error(c, "Appending a non-existing path.");
    return;
  }
  // The points are copied first because inserting into a vector while reading from the same vector
  // would invalidate the iterators. Appending a path to itself therefore doubles its points.
  const std::vector<RPathPoint> points = from->points;  // the same path may be appended
  to->points.insert(to->points.end(), points.begin(), points.end());
  Family(c).PathChanged(Int(c, 0));
}
void F_path_delete(const RFunctionCall& c, RValue&) {
  const int32_t index = Int(c, 0);
  if (!PathArg(c, 0)) {
    Error(c, "Trying to delete non-existing path.");
    return;
  }
  ResourceTable<CPath>& table = Table(c);
  // The slot is emptied, not removed, so later indices keep their meaning and Count still includes
  // it.
  table.items[size_t(index)].reset();
  table.names[size_t(index)].clear();
  Family(c).PathChanged(index);
  // Re-indexed so the cleared name no longer finds the deleted path.
  Family(c).runtime.IndexResources();
}

// ---- queries ----

template <class Get>
void Query(const RFunctionCall& c, RValue& r, Get get) {
  // A missing path leaves r untouched.
  if (const CPath* path = PathArg(c, 0)) r.SetReal(get(*path));
}
void F_path_get_length(const RFunctionCall& c, RValue& r) {
  // The length comes from the family's geometry of the path, not from its control points.
  if (const RPathGeometry* g = Family(c).Geometry(Int(c, 0))) r.SetReal(g->length);
}
void F_path_get_kind(const RFunctionCall& c, RValue& r) {
  Query(c, r, [](const CPath& p) { return p.kind; });
}
void F_path_get_closed(const RFunctionCall& c, RValue& r) {
  Query(c, r, [](const CPath& p) { return p.closed ? 1 : 0; });
}
void F_path_get_precision(const RFunctionCall& c, RValue& r) {
  Query(c, r, [](const CPath& p) { return p.precision; });
}
void F_path_get_number(const RFunctionCall& c, RValue& r) {
  Query(c, r, [](const CPath& p) { return p.PointCount(); });
}
// A control point; an index outside the path reads as (0, 0) with speed 1.
RPathPoint Point(const RFunctionCall& c) {
  const CPath* path = PathArg(c, 0);
  const int32_t n = Int(c, 1);
  // A missing path or an index out of range gives the default point.
  if (!path || n < 0 || n >= path->PointCount()) return {0, 0, 1};
  return path->points[size_t(n)];
}
void F_path_get_point_x(const RFunctionCall& c, RValue& r) {
  // A missing path leaves r untouched, while a bad point index reads the default point.
  if (PathArg(c, 0)) r.SetReal(Point(c).x);
}
void F_path_get_point_y(const RFunctionCall& c, RValue& r) {
  if (PathArg(c, 0)) r.SetReal(Point(c).y);
}
void F_path_get_point_speed(const RFunctionCall& c, RValue& r) {
  if (PathArg(c, 0)) r.SetReal(Point(c).speed);
}
template <class Get>
void Position(const RFunctionCall& c, RValue& r, Get get) {
  // Argument 1 is the position along the path, in the 0 to 1 range that draw_path also uses.
  if (const RPathGeometry* g = Family(c).Geometry(Int(c, 0)))
    r.SetReal(get(g->PositionAt(Real(c, 1))));
}
void F_path_get_x(const RFunctionCall& c, RValue& r) {
  Position(c, r, [](const RPathPoint& p) { return p.x; });
}
void F_path_get_y(const RFunctionCall& c, RValue& r) {
  Position(c, r, [](const RPathPoint& p) { return p.y; });
}
void F_path_get_speed(const RFunctionCall& c, RValue& r) {
  Position(c, r, [](const RPathPoint& p) { return p.speed; });
}

// ---- edits ----

void F_path_set_kind(const RFunctionCall& c, RValue&) {
  // Each edit goes through EditPath, so a missing path is ignored and a changed one is reported.
  EditPath(c, [&](CPath& p) { PathSetKind(p, Int(c, 1)); });
}
void F_path_set_closed(const RFunctionCall& c, RValue&) {
  EditPath(c, [&](CPath& p) { p.closed = Bool(c, 1); });
}
void F_path_set_precision(const RFunctionCall& c, RValue&) {
  EditPath(c, [&](CPath& p) { PathSetPrecision(p, Int(c, 1)); });
}
void F_path_add_point(const RFunctionCall& c, RValue&) {
  EditPath(
      c, [&](CPath& p) { PathInsertPoint(p, p.PointCount(), Real(c, 1), Real(c, 2), Real(c, 3)); });
}
void F_path_insert_point(const RFunctionCall& c, RValue&) {
  EditPath(c, [&](CPath& p) { PathInsertPoint(p, Int(c, 1), Real(c, 2), Real(c, 3), Real(c, 4)); });
}
void F_path_change_point(const RFunctionCall& c, RValue&) {
  EditPath(c, [&](CPath& p) { PathChangePoint(p, Int(c, 1), Real(c, 2), Real(c, 3), Real(c, 4)); });
}
void F_path_delete_point(const RFunctionCall& c, RValue&) {
  EditPath(c, [&](CPath& p) { PathDeletePoint(p, Int(c, 1)); });
}
void F_path_clear_points(const RFunctionCall& c, RValue&) {
  EditPath(c, [](CPath& p) { p.points.clear(); });
}
void F_path_reverse(const RFunctionCall& c, RValue&) {
  EditPath(c, PathReverse);
}
void F_path_mirror(const RFunctionCall& c, RValue&) {
  EditPath(c, PathMirror);
}
void F_path_flip(const RFunctionCall& c, RValue&) {
  EditPath(c, PathFlip);
}
void F_path_rotate(const RFunctionCall& c, RValue&) {
  EditPath(c, [&](CPath& p) { PathRotate(p, Real(c, 1)); });
}
void F_path_scale(const RFunctionCall& c, RValue&) {
  EditPath(c, [&](CPath& p) { PathScale(p, Real(c, 1), Real(c, 2)); });
}
void F_path_shift(const RFunctionCall& c, RValue&) {
  EditPath(c, [&](CPath& p) { PathShift(p, Real(c, 1), Real(c, 2)); });
}

// ---- following ----

void StartPath(const RFunctionCall& c, int32_t index, double speed, int32_t endaction,
               bool absolute) {
  // The geometry is passed as the family gives it, which may be null for a missing path.
  if (CInstance* self = Self(c))
    PathStart(*self, index, Family(c).Geometry(index), speed, endaction, absolute);
}
void F_path_start(const RFunctionCall& c, RValue&) {
  StartPath(c, Int(c, 0), Real(c, 1), Int(c, 2), Bool(c, 3));
}
void F_path_end(const RFunctionCall& c, RValue&) {
  // Only the index is reset; the path position and speed are left as they are.
  if (CInstance* self = Self(c)) self->path_index = -1;
}
void F_action_path(const RFunctionCall& c, RValue&) {
  // Takes the same arguments as path_start.
  StartPath(c, Int(c, 0), Real(c, 1), Int(c, 2), Bool(c, 3));
}
// The older form without the start argument: the relative box picks a start where the
// instance stands, otherwise the path runs at its own coordinates.
void F_action_path_old(const RFunctionCall& c, RValue&) {
  // Ticking the relative box makes absolute false.
  StartPath(c, Int(c, 0), Real(c, 1), Int(c, 2), !Family(c).runtime.event.argument_relative);
}
void F_action_path_end(const RFunctionCall& c, RValue& r) {
  F_path_end(c, r);
}
void F_action_path_position(const RFunctionCall& c, RValue&) {
  CInstance* self = Self(c);
  if (!self) return;
  double p = Real(c, 0);
  // With the relative box ticked, the value is added to the current position, then clamped. For
  // example, 0.9 + 0.3 becomes 1.
  if (Family(c).runtime.event.argument_relative) p += self->path_position;
  self->path_position = std::clamp(p, 0.0, 1.0);
}
void F_action_path_speed(const RFunctionCall& c, RValue&) {
  CInstance* self = Self(c);
  if (!self) return;
  double s = Real(c, 0);
  if (Family(c).runtime.event.argument_relative) s += self->path_speed;
  // Unlike the position, the speed is not clamped.
  self->path_speed = s;
}

// ---- drawing ----

// The polyline in pieces of about 4 pixels, in the drawing colour; moved so that it starts
// at (x, y) unless absolute. Long paths go out as several strips of at most 500 vertices.
void F_draw_path(const RFunctionCall& c, RValue&) {
  RDrawState& state = Family(c).runtime.DrawState();
  CGraphicsDevice* device = drawing_args::Device(state);
  const RPathGeometry* g = Family(c).Geometry(Int(c, 0));
  // Draws nothing unless the path's geometry reports itself followable.
  if (!device || !g || !g->Followable()) return;
  // Sets the number of pieces. For example, a length of 10 gives round(2.5) = 3 pieces and 4
  // vertices.
  const double pieces = std::round(g->length / 4);
  // This also rejects NaN and paths shorter than 2 pixels, which round to 0 pieces.
  if (!(pieces >= 1)) return;
  // A path far longer than any screen is drawn in at most this many pieces.
  const int64_t n = int64_t(std::min(pieces, 1e6));
  double dx = 0, dy = 0;
  // When argument 3 is false, the path is shifted so its start lands on (x, y) from arguments 1
  // and 2.
  if (!Bool(c, 3)) {
    const RPathPoint first = g->Start();
    dx = Real(c, 1) - first.x;
    dy = Real(c, 2) - first.y;
  }
  // Alpha is clamped to 0 to 1 before it is packed with the colour.
  const uint32_t argb = color_to_argb(state.color, std::clamp(state.alpha, 0.0, 1.0));
  constexpr size_t kStrip = 500;
  std::vector<RColorPoint> strip;
  strip.reserve(kStrip);
  // n + 1 vertices run from position 0 to position 1 inclusive.
  for (int64_t i = 0; i <= n; ++i) {
    const RPathPoint p = g->PositionAt(double(i) / double(n));
    strip.push_back({p.x + dx, p.y + dy, argb});
    // A strip that fills up on the final vertex is left for the draw after the loop. For example,
    // n = 499 gives 500 vertices drawn once, while n = 1000 flushes at i = 499 and i = 998 before
    // the final draw.
    if (strip.size() == kStrip && i < n) {
      draw_colored(*device, PrimitiveKind::LineStrip, strip);
      // The next strip starts where this one ended, so the line stays joined.
      const RColorPoint last = strip.back();
      strip.clear();
      strip.push_back(last);
    }
  }
  // A strip holding only the carried-over vertex draws nothing.
  if (strip.size() >= 2) draw_colored(*device, PrimitiveKind::LineStrip, strip);
}

// path_name and path_get_name share one function.
constexpr RFunctionRow kPathRows[] = {
    {"path_name", 1, F_path_name},
    {"path_exists", 1, F_path_exists},
    {"path_get_name", 1, F_path_name},
    {"path_get_length", 1, F_path_get_length},
    {"path_get_kind", 1, F_path_get_kind},
    {"path_get_closed", 1, F_path_get_closed},
    {"path_get_precision", 1, F_path_get_precision},
    {"path_get_number", 1, F_path_get_number},
    {"path_get_point_x", 2, F_path_get_point_x},
    {"path_get_point_y", 2, F_path_get_point_y},
    {"path_get_point_speed", 2, F_path_get_point_speed},
    {"path_get_x", 2, F_path_get_x},
    {"path_get_y", 2, F_path_get_y},
    {"path_get_speed", 2, F_path_get_speed},
    {"path_set_kind", 2, F_path_set_kind},
    {"path_set_closed", 2, F_path_set_closed},
    {"path_set_precision", 2, F_path_set_precision},
    {"path_add", 0, F_path_add},
    {"path_duplicate", 1, F_path_duplicate},
    {"path_assign", 2, F_path_assign},
    {"path_append", 2, F_path_append},
    {"path_delete", 1, F_path_delete},
    {"path_add_point", 4, F_path_add_point},
    {"path_insert_point", 5, F_path_insert_point},
    {"path_change_point", 5, F_path_change_point},
    {"path_delete_point", 2, F_path_delete_point},
    {"path_clear_points", 1, F_path_clear_points},
    {"path_reverse", 1, F_path_reverse},
    {"path_mirror", 1, F_path_mirror},
    {"path_flip", 1, F_path_flip},
    {"path_rotate", 2, F_path_rotate},
    {"path_scale", 3, F_path_scale},
    {"path_shift", 3, F_path_shift},
    {"path_start", 4, F_path_start},
    {"path_end", 0, F_path_end},
    {"draw_path", 4, F_draw_path},
    {"action_path", 4, F_action_path},
    {"action_path_old", 3, F_action_path_old},
    {"action_path_end", 0, F_action_path_end},
    {"action_path_position", 1, F_action_path_position},
    {"action_path_speed", 1, F_action_path_speed},
};

}  // namespace

void RegisterPathFunctions(ScriptState& state, CMotionFamily* family) {
  // The family given here is what Family() reads back from each path call.
  RegisterFunctions(state, kPathRows, family);
}

}  // namespace bk
