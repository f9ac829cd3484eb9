// Script and time-line functions: queries, calling a script by its index, and time lines
// added, deleted, cleared and filled while the game runs.
#include <algorithm>
#include <functional>

#include "runtime/Function_Resource_Util.h"

namespace bk::resfn {

namespace {

// Serves the script and time-line functions listed in the table that ScriptTimeLineRows returns.
// Script calls check the index with Exists and pass the remaining arguments to CallScript.
// Time-line changes never edit tl.moments in place. Each one builds a new vector through
// ChangeMoments and hands it to ReplaceContents, and timeline_moment_add keeps that vector sorted
// by step.
constexpr char kNewTimeLine[] = "__newtimeline";

// ---- scripts
void F_script_name(const RFunctionCall& c, RValue& r) {
  SetName(c, Res(c).scripts, r);
}
void F_script_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(Res(c).scripts.Exists(Int(c, 0)));
}
void F_script_get_text(const RFunctionCall& c, RValue& r) {
  // Set first so that a missing script yields an empty string.
  r.SetString("");
  if (const CScript* s = Res(c).scripts.Get(Int(c, 0))) r.SetString(s->source);
}
void F_script_execute(const RFunctionCall& c, RValue& r) {
  // With no arguments, -1 is used rather than reading an argument that is not there.
  const int32_t index = c.argc > 0 ? Int(c, 0) : -1;
  if (!Res(c).scripts.Exists(index)) {
    Error(c, "Trying to execute non-existing script.");
    return;
  }
  // The script receives only the arguments after the index: script_execute(s, a, b) gives it two,
  // a and b.
  CallScript(c.state, index, c.self, c.other, c.args + 1, c.argc - 1, r);
}

// ---- time lines
CTimeLine* TimeLineAt(const RFunctionCall& c, int arg) {
  return Res(c).timelines.Get(Int(c, arg));
}

void F_timeline_name(const RFunctionCall& c, RValue& r) {
  SetName(c, Res(c).timelines, r);
}
void F_timeline_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(TimeLineAt(c, 0) != nullptr);
}
void F_timeline_add(const RFunctionCall& c, RValue& r) {
  r.SetReal(AddResource(RT(c), Res(c).timelines, kNewTimeLine, CTimeLine()));
}
void F_timeline_delete(const RFunctionCall& c, RValue&) {
  // A false result from DeleteResource, meaning nothing was deleted, becomes the error.
  if (!DeleteResource(c, Res(c).timelines, Int(c, 0)))
    Error(c, "Trying to delete non-existing timeline.");
}

// The moments are changed on a copy that then takes their place: a moment may be running,
// and its actions must stay where they are until the step ends.
void ChangeMoments(const RFunctionCall& c, CTimeLine& tl,
                   const std::function<void(std::vector<RMoment>&)>& change) {
  std::vector<RMoment> moments = tl.moments;
  change(moments);
  ReplaceContents(c, tl.moments, std::move(moments));
}

void F_timeline_clear(const RFunctionCall& c, RValue&) {
  if (CTimeLine* tl = TimeLineAt(c, 0))
    ChangeMoments(c, *tl, [](std::vector<RMoment>& m) { m.clear(); });
}

void F_timeline_moment_clear(const RFunctionCall& c, RValue&) {
  CTimeLine* tl = TimeLineAt(c, 0);
  const int32_t step = Int(c, 1);
  if (!tl) return;
  ChangeMoments(c, *tl, [step](std::vector<RMoment>& m) {
    // Every moment at that step is removed; the other moments keep their order.
    std::erase_if(m, [step](const RMoment& moment) { return moment.step == step; });
  });
}

void F_timeline_moment_add(const RFunctionCall& c, RValue&) {
  CTimeLine* tl = TimeLineAt(c, 0);
  if (!tl) return;
  CAction action = CAction::CodeAction(std::string(String(c, 2)));
  // If the code cannot be prepared, the time line is left as it was.
  if (!RT(c).PrepareAction(action)) return;
  const int32_t step = Int(c, 1);
  ChangeMoments(c, *tl, [&](std::vector<RMoment>& m) {
    // The moments are kept sorted by step, so lower_bound finds either the moment for this step or
    // the place to insert one. With moments at 10 and 30, step 20 is inserted between them, and
    // step 30 appends to the existing moment.
    auto it = std::lower_bound(m.begin(), m.end(), step,
                               [](const RMoment& moment, int32_t s) { return moment.step < s; });
    if (it == m.end() || it->step != step) it = m.insert(it, RMoment{step, CEvent()});
    it->event.actions.push_back(std::move(action));
  });
}

// Only script_execute gives -1 instead of a fixed count; its handler works from c.argc.
constexpr RFunctionRow kRows[] = {
    {"script_name", 1, F_script_name},
    {"script_exists", 1, F_script_exists},
    {"script_get_name", 1, F_script_name},
    {"script_get_text", 1, F_script_get_text},
    {"script_execute", -1, F_script_execute},
    {"timeline_name", 1, F_timeline_name},
    {"timeline_exists", 1, F_timeline_exists},
    {"timeline_get_name", 1, F_timeline_name},
    {"timeline_add", 0, F_timeline_add},
    {"timeline_delete", 1, F_timeline_delete},
    {"timeline_clear", 1, F_timeline_clear},
    {"timeline_moment_clear", 2, F_timeline_moment_clear},
    {"timeline_moment_add", 3, F_timeline_moment_add},
};

}  // namespace

std::span<const RFunctionRow> ScriptTimeLineRows() {
  return kRows;
}

}  // namespace bk::resfn
