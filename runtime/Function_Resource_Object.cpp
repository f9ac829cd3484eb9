// Object functions: queries, the properties new instances take, the parent relation,
// objects added and deleted, and events filled and emptied while the game runs.
#include <algorithm>

#include "runtime/Function_Resource_Util.h"

namespace bk::resfn {

namespace {

constexpr char kNewObject[] = "__newobject";

CObject* ObjectAt(const RFunctionCall& c, int arg) {
  return Res(c).objects.Get(Int(c, arg));
}

// Whether `ancestor` is a parent, grandparent ... of `object` (bounded, so that a damaged
// game's cycle cannot hang it).
bool IsAncestor(const GameResources& res, int32_t object, int32_t ancestor) {
  const CObject* o = res.objects.Get(object);
  for (int32_t steps = 0; o && steps <= res.objects.Count(); ++steps) {
    if (o->parent == ancestor && res.objects.Exists(ancestor)) return true;
    o = res.objects.Get(o->parent);
  }
  return false;
}

// The per-event object lists follow the change; the current room's per-object lists too,
// since an instance counts for every ancestor of its object.
void ObjectsChanged(const RFunctionCall& c, bool parents) {
  RT(c).EventListsChanged();
  if (parents)
    if (CRunRoom* room = RT(c).Room()) room->RebuildObjectLists();
}

// ---- queries
void F_object_name(const RFunctionCall& c, RValue& r) {
  SetName(c, Res(c).objects, r);
}
void F_object_exists(const RFunctionCall& c, RValue& r) {
  r.SetBool(ObjectAt(c, 0) != nullptr);
}
// A field of the object, as a number.
template <auto Field>
void F_object_get(const RFunctionCall& c, RValue& r) {
  if (const CObject* o = ObjectAt(c, 0)) r.SetReal(double(o->*Field));
}
void F_object_is_ancestor(const RFunctionCall& c, RValue& r) {
  r.SetBool(IsAncestor(Res(c), Int(c, 0), Int(c, 1)));
}

// ---- setters: they shape the instances made from now on
void F_object_set_sprite(const RFunctionCall& c, RValue&) {
  if (CObject* o = ObjectAt(c, 0)) o->sprite = Int(c, 1);
}
void F_object_set_solid(const RFunctionCall& c, RValue&) {
  if (CObject* o = ObjectAt(c, 0)) o->solid = Bool(c, 1);
}
void F_object_set_visible(const RFunctionCall& c, RValue&) {
  if (CObject* o = ObjectAt(c, 0)) o->visible = Bool(c, 1);
}
void F_object_set_depth(const RFunctionCall& c, RValue&) {
  if (CObject* o = ObjectAt(c, 0)) o->depth = Int(c, 1);
}
void F_object_set_persistent(const RFunctionCall& c, RValue&) {
  if (CObject* o = ObjectAt(c, 0)) o->persistent = Bool(c, 1);
}
void F_object_set_mask(const RFunctionCall& c, RValue&) {
  if (CObject* o = ObjectAt(c, 0)) o->mask = Int(c, 1);
}

void F_object_set_parent(const RFunctionCall& c, RValue&) {
  CObject* o = ObjectAt(c, 0);
  if (!o) return;
  const int32_t ind = Int(c, 0), parent = Int(c, 1);
  if (parent < 0) {
    o->parent = -1;
  } else if (!Res(c).objects.Exists(parent)) {
    Error(c, "Setting a non-existing parent.");
    return;
  } else if (parent == ind || IsAncestor(Res(c), parent, ind)) {
    Error(c, "Creating a cycle in the parent relation.");
    return;
  } else {
    o->parent = parent;
  }
  ObjectsChanged(c, true);
}

void F_object_add(const RFunctionCall& c, RValue& r) {
  r.SetReal(AddResource(RT(c), Res(c).objects, kNewObject, CObject()));
}

void F_object_delete(const RFunctionCall& c, RValue&) {
  if (!DeleteResource(c, Res(c).objects, Int(c, 0))) {
    Error(c, "Trying to delete non-existing object.");
    return;
  }
  ObjectsChanged(c, true);
}

// The event of an object for a change, or null for a type outside 0..11 or a number that
// no event of that type can have (so a wild number cannot make the table huge). When the
// type's table must grow, the grown table takes the old one's place and the old one lives
// on until the step ends: an event of it may be running.
CEvent* EventForChange(const RFunctionCall& c, CObject& o, int32_t type, int32_t number) {
  if (type < 0 || type >= kEventTypes || number < 0) return nullptr;
  const bool names_object = type == kCollisionEventType || type == kTriggerEventType;
  const int32_t limit =
      names_object ? EventNumberLimit(Res(c), Res(c).objects.Count()) : kMinEventNumberLimit;
  if (number >= limit) return nullptr;
  std::vector<CEvent>& table = o.events[size_t(type)];
  if (size_t(number) >= table.size()) {
    std::vector<CEvent> grown;
    grown.reserve(size_t(number) + 1);
    grown.insert(grown.end(), table.begin(), table.end());
    grown.resize(size_t(number) + 1);
    ReplaceContents(c, table, std::move(grown));
  }
  return &table[size_t(number)];
}

void F_object_event_clear(const RFunctionCall& c, RValue&) {
  CObject* o = ObjectAt(c, 0);
  if (!o) return;
  const int32_t type = Int(c, 1), number = Int(c, 2);
  if (type < 0 || type >= kEventTypes || number < 0 ||
      size_t(number) >= o->events[size_t(type)].size())
    return;
  CEvent& event = o->events[size_t(type)][size_t(number)];
  if (event.actions.empty()) return;
  ReplaceContents(c, event.actions, std::vector<CAction>());
  ObjectsChanged(c, false);
}

void F_object_event_add(const RFunctionCall& c, RValue&) {
  CObject* o = ObjectAt(c, 0);
  if (!o) return;
  CAction action = CAction::CodeAction(std::string(String(c, 3)));
  if (!RT(c).PrepareAction(action)) return;
  CEvent* event = EventForChange(c, *o, Int(c, 1), Int(c, 2));
  if (!event) return;
  std::vector<CAction>& actions = event->actions;
  if (actions.size() < actions.capacity()) {
    // Appending in place moves nothing, so a run of this list goes on safely and sees it.
    actions.push_back(std::move(action));
  } else {
    std::vector<CAction> grown;
    grown.reserve(actions.size() * 2 + 5);
    grown.insert(grown.end(), actions.begin(), actions.end());
    grown.push_back(std::move(action));
    ReplaceContents(c, actions, std::move(grown));
  }
  ObjectsChanged(c, false);
}

constexpr RFunctionRow kRows[] = {
    {"object_name", 1, F_object_name},
    {"object_exists", 1, F_object_exists},
    {"object_get_name", 1, F_object_name},
    {"object_get_sprite", 1, F_object_get<&CObject::sprite>},
    {"object_get_solid", 1, F_object_get<&CObject::solid>},
    {"object_get_visible", 1, F_object_get<&CObject::visible>},
    {"object_get_depth", 1, F_object_get<&CObject::depth>},
    {"object_get_persistent", 1, F_object_get<&CObject::persistent>},
    {"object_get_mask", 1, F_object_get<&CObject::mask>},
    {"object_get_parent", 1, F_object_get<&CObject::parent>},
    {"object_is_ancestor", 2, F_object_is_ancestor},
    {"object_set_sprite", 2, F_object_set_sprite},
    {"object_set_solid", 2, F_object_set_solid},
    {"object_set_visible", 2, F_object_set_visible},
    {"object_set_depth", 2, F_object_set_depth},
    {"object_set_persistent", 2, F_object_set_persistent},
    {"object_set_mask", 2, F_object_set_mask},
    {"object_set_parent", 2, F_object_set_parent},
    {"object_add", 0, F_object_add},
    {"object_delete", 1, F_object_delete},
    {"object_event_clear", 3, F_object_event_clear},
    {"object_event_add", 4, F_object_event_add},
};

}  // namespace

std::span<const RFunctionRow> ObjectRows() {
  return kRows;
}

}  // namespace bk::resfn
