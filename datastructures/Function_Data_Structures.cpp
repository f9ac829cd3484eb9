/*
 * Binds the script's ds_* functions to the stack, queue, list, map and priority containers kept in
 * RDataStructures. Each handler resolves the id in its first argument through Get, where TableOf
 * picks the table for the type, and it returns without touching the result when no structure has
 * that id. The eight operations common to these five kinds are templates, expanded per kind by
 * BK_DS_COMMON into kRows. Each row of kRows holds a name, an argument count and a handler.
 * Lookups and comparisons take Precision(c), which reads the shared tolerance that
 * ds_set_precision stores.
 */
#include "datastructures/Function_Data_Structures.h"

#include <cmath>

#include "datastructures/Function_Data_Structures_Args.h"
#include "script/Code_Function.h"

namespace bk {

using namespace ds;

// Clears every table, grids included.
void RDataStructures::FreeAll() {
  stacks.Clear();
  queues.Clear();
  lists.Clear();
  maps.Clear();
  priorities.Clear();
  grids.Clear();
}

namespace {

// Only the specializations below are defined, so using Get with any other type fails to link.
template <class T>
CDS_Table<T>& TableOf(RDataStructures& d);
template <>
CDS_Table<CDS_Stack>& TableOf(RDataStructures& d) {
  return d.stacks;
}
template <>
CDS_Table<CDS_Queue>& TableOf(RDataStructures& d) {
  return d.queues;
}
template <>
CDS_Table<CDS_List>& TableOf(RDataStructures& d) {
  return d.lists;
}
template <>
CDS_Table<CDS_Map>& TableOf(RDataStructures& d) {
  return d.maps;
}
template <>
CDS_Table<CDS_Priority>& TableOf(RDataStructures& d) {
  return d.priorities;
}

// Argument i holds the id. Every handler treats a null result as no such structure and does
// nothing.
template <class T>
T* Get(const RFunctionCall& c, int i = 0) {
  return Find(c, TableOf<T>(Data(c)), i);
}

// The functions every kind but the grid has in common.
template <class T>
void F_create(const RFunctionCall& c, RValue& r) {
  // The id the table assigns is returned to the script as a real.
  r.SetReal(TableOf<T>(Data(c)).Create(std::make_unique<T>()));
}
template <class T>
void F_destroy(const RFunctionCall& c, RValue&) {
  // The lookup comes first, so Destroy runs only for an id that exists.
  if (Get<T>(c)) TableOf<T>(Data(c)).Destroy(ArgI(c, 0));
}
template <class T>
void F_clear(const RFunctionCall& c, RValue&) {
  if (T* s = Get<T>(c)) s->Clear();
}
template <class T>
void F_copy(const RFunctionCall& c, RValue&) {
  T* s = Get<T>(c);
  if (!s) return;
  // Both ids must resolve. Building a temporary first means passing the same id twice copies from
  // a separate object. For a priority queue, the assignment also drops the target's trees and
  // value index.
  if (T* source = Get<T>(c, 1)) *s = T(*source);
}
template <class T>
void F_size(const RFunctionCall& c, RValue& r) {
  if (T* s = Get<T>(c)) r.SetReal(s->Size());
}
template <class T>
void F_empty(const RFunctionCall& c, RValue& r) {
  if (T* s = Get<T>(c)) r.SetBool(s->Size() == 0);
}
template <class T>
void F_write(const RFunctionCall& c, RValue& r) {
  if (T* s = Get<T>(c)) r.SetString(s->Write());
}
template <class T>
void F_read(const RFunctionCall& c, RValue&) {
  // Read's result is discarded, so a bad text gives the script no error. For the kinds whose Read
  // is shown here, it also leaves the structure unchanged.
  if (T* s = Get<T>(c)) s->Read(c.args[1].String());
}

#define BK_DS_COMMON(prefix, T)                                             \
  {prefix "_create", 0, F_create<T>}, {prefix "_destroy", 1, F_destroy<T>}, \
      {prefix "_clear", 1, F_clear<T>}, {prefix "_copy", 2, F_copy<T>},     \
      {prefix "_size", 1, F_size<T>}, {prefix "_empty", 1, F_empty<T>},     \
      {prefix "_write", 1, F_write<T>}, {                                   \
    prefix "_read", 2, F_read<T>                                            \
  }

void F_ds_set_precision(const RFunctionCall& c, RValue&) {
  // Stored in the data shared by every structure, so it affects all later comparisons. A negative
  // argument such as -0.01 acts as 0.01.
  Data(c).precision = std::fabs(Arg(c, 0));
}

void F_ds_stack_push(const RFunctionCall& c, RValue&) {
  if (CDS_Stack* s = Get<CDS_Stack>(c)) s->Push(c.args[1]);
}
void F_ds_stack_pop(const RFunctionCall& c, RValue& r) {
  // On an empty stack, Pop's default value becomes the result.
  if (CDS_Stack* s = Get<CDS_Stack>(c)) r = s->Pop();
}
void F_ds_stack_top(const RFunctionCall& c, RValue& r) {
  if (CDS_Stack* s = Get<CDS_Stack>(c)) r = s->Top();
}

void F_ds_queue_enqueue(const RFunctionCall& c, RValue&) {
  if (CDS_Queue* q = Get<CDS_Queue>(c)) q->Enqueue(c.args[1]);
}
void F_ds_queue_dequeue(const RFunctionCall& c, RValue& r) {
  if (CDS_Queue* q = Get<CDS_Queue>(c)) r = q->Dequeue();
}
void F_ds_queue_head(const RFunctionCall& c, RValue& r) {
  if (CDS_Queue* q = Get<CDS_Queue>(c)) r = q->Head();
}
void F_ds_queue_tail(const RFunctionCall& c, RValue& r) {
  if (CDS_Queue* q = Get<CDS_Queue>(c)) r = q->Tail();
}

void F_ds_list_add(const RFunctionCall& c, RValue&) {
  if (CDS_List* l = Get<CDS_List>(c)) l->Add(c.args[1]);
}
void F_ds_list_insert(const RFunctionCall& c, RValue&) {
  if (CDS_List* l = Get<CDS_List>(c)) l->Insert(ArgI(c, 1), c.args[2]);
}
void F_ds_list_replace(const RFunctionCall& c, RValue&) {
  if (CDS_List* l = Get<CDS_List>(c)) l->Replace(ArgI(c, 1), c.args[2]);
}
void F_ds_list_delete(const RFunctionCall& c, RValue&) {
  if (CDS_List* l = Get<CDS_List>(c)) l->Delete(ArgI(c, 1));
}
void F_ds_list_find_index(const RFunctionCall& c, RValue& r) {
  // The result is -1 when no element is within the precision.
  if (CDS_List* l = Get<CDS_List>(c)) r.SetReal(l->FindIndex(c.args[1], Precision(c)));
}
void F_ds_list_find_value(const RFunctionCall& c, RValue& r) {
  if (CDS_List* l = Get<CDS_List>(c)) r = l->FindValue(ArgI(c, 1));
}
void F_ds_list_sort(const RFunctionCall& c, RValue&) {
  // An argument of 0.5 or more sorts ascending, so 1 is ascending and 0 is descending.
  if (CDS_List* l = Get<CDS_List>(c)) l->Sort(Arg(c, 1) >= 0.5, Precision(c));
}
void F_ds_list_shuffle(const RFunctionCall& c, RValue&) {
  // Passes the script state so the shuffle consumes the game's random generator.
  if (CDS_List* l = Get<CDS_List>(c)) l->Shuffle(c.state);
}

// The value a map or priority lookup found, or the real 0.
void SetFound(RValue& r, const RValue* found) {
  // When nothing was found, r keeps whatever the caller set before the call.
  if (found) r = *found;
}

void F_ds_map_add(const RFunctionCall& c, RValue&) {
  if (CDS_Map* m = Get<CDS_Map>(c)) m->Add(c.args[1], c.args[2], Precision(c));
}
void F_ds_map_replace(const RFunctionCall& c, RValue&) {
  if (CDS_Map* m = Get<CDS_Map>(c)) m->Replace(c.args[1], c.args[2], Precision(c));
}
void F_ds_map_delete(const RFunctionCall& c, RValue&) {
  if (CDS_Map* m = Get<CDS_Map>(c)) m->Delete(c.args[1], Precision(c));
}
void F_ds_map_exists(const RFunctionCall& c, RValue& r) {
  // Existence is just a non-null result from the same lookup as find_value.
  if (CDS_Map* m = Get<CDS_Map>(c)) r.SetBool(m->FindValue(c.args[1], Precision(c)) != nullptr);
}
void F_ds_map_find_value(const RFunctionCall& c, RValue& r) {
  if (CDS_Map* m = Get<CDS_Map>(c)) SetFound(r, m->FindValue(c.args[1], Precision(c)));
}
void F_ds_map_find_previous(const RFunctionCall& c, RValue& r) {
  if (CDS_Map* m = Get<CDS_Map>(c)) SetFound(r, m->FindPrevious(c.args[1], Precision(c)));
}
void F_ds_map_find_next(const RFunctionCall& c, RValue& r) {
  if (CDS_Map* m = Get<CDS_Map>(c)) SetFound(r, m->FindNext(c.args[1], Precision(c)));
}
void F_ds_map_find_first(const RFunctionCall& c, RValue& r) {
  if (CDS_Map* m = Get<CDS_Map>(c)) SetFound(r, m->First());
}
void F_ds_map_find_last(const RFunctionCall& c, RValue& r) {
  if (CDS_Map* m = Get<CDS_Map>(c)) SetFound(r, m->Last());
}

void F_ds_priority_add(const RFunctionCall& c, RValue&) {
  if (CDS_Priority* p = Get<CDS_Priority>(c)) p->Add(c.args[1], c.args[2]);
}
void F_ds_priority_change_priority(const RFunctionCall& c, RValue&) {
  if (CDS_Priority* p = Get<CDS_Priority>(c)) p->ChangePriority(c.args[1], c.args[2], Precision(c));
}
void F_ds_priority_find_priority(const RFunctionCall& c, RValue& r) {
  if (CDS_Priority* p = Get<CDS_Priority>(c)) SetFound(r, p->FindPriority(c.args[1], Precision(c)));
}
void F_ds_priority_delete_value(const RFunctionCall& c, RValue&) {
  if (CDS_Priority* p = Get<CDS_Priority>(c)) p->DeleteValue(c.args[1], Precision(c));
}
// Four handlers come from this one template. They return the element's value, not its priority,
// and leave r untouched on an empty queue.
template <bool kSmallest, bool kDelete>
void F_ds_priority_extreme(const RFunctionCall& c, RValue& r) {
  CDS_Priority* p = Get<CDS_Priority>(c);
  if (!p) return;
  const int32_t pos = kSmallest ? p->MinPosition(Precision(c)) : p->MaxPosition(Precision(c));
  if (pos < 0) return;
  // The value is read before DeleteAt, because deletion moves the last element into pos.
  r = p->ValueAt(pos);
  if (kDelete) p->DeleteAt(pos);
}

// Each row is the script name, the argument count and the handler.
constexpr RFunctionRow kRows[] = {
    {"ds_set_precision", 1, F_ds_set_precision},
    BK_DS_COMMON("ds_stack", CDS_Stack),
    {"ds_stack_push", 2, F_ds_stack_push},
    {"ds_stack_pop", 1, F_ds_stack_pop},
    {"ds_stack_top", 1, F_ds_stack_top},
    BK_DS_COMMON("ds_queue", CDS_Queue),
    {"ds_queue_enqueue", 2, F_ds_queue_enqueue},
    {"ds_queue_dequeue", 1, F_ds_queue_dequeue},
    {"ds_queue_head", 1, F_ds_queue_head},
    {"ds_queue_tail", 1, F_ds_queue_tail},
    BK_DS_COMMON("ds_list", CDS_List),
    {"ds_list_add", 2, F_ds_list_add},
    {"ds_list_insert", 3, F_ds_list_insert},
    {"ds_list_replace", 3, F_ds_list_replace},
    {"ds_list_delete", 2, F_ds_list_delete},
    {"ds_list_find_index", 2, F_ds_list_find_index},
    {"ds_list_find_value", 2, F_ds_list_find_value},
    {"ds_list_sort", 2, F_ds_list_sort},
    {"ds_list_shuffle", 1, F_ds_list_shuffle},
    BK_DS_COMMON("ds_map", CDS_Map),
    {"ds_map_add", 3, F_ds_map_add},
    {"ds_map_replace", 3, F_ds_map_replace},
    {"ds_map_delete", 2, F_ds_map_delete},
    {"ds_map_exists", 2, F_ds_map_exists},
    {"ds_map_find_value", 2, F_ds_map_find_value},
    {"ds_map_find_previous", 2, F_ds_map_find_previous},
    {"ds_map_find_next", 2, F_ds_map_find_next},
    {"ds_map_find_first", 1, F_ds_map_find_first},
    {"ds_map_find_last", 1, F_ds_map_find_last},
    BK_DS_COMMON("ds_priority", CDS_Priority),
    {"ds_priority_add", 3, F_ds_priority_add},
    {"ds_priority_change_priority", 3, F_ds_priority_change_priority},
    {"ds_priority_find_priority", 2, F_ds_priority_find_priority},
    {"ds_priority_delete_value", 2, F_ds_priority_delete_value},
    {"ds_priority_find_min", 1, F_ds_priority_extreme<true, false>},
    {"ds_priority_delete_min", 1, F_ds_priority_extreme<true, true>},
    {"ds_priority_find_max", 1, F_ds_priority_extreme<false, false>},
    {"ds_priority_delete_max", 1, F_ds_priority_extreme<false, true>},
};

#undef BK_DS_COMMON

}  // namespace

void RegisterDataStructureFunctions(ScriptState& state, RDataStructures* data) {
  RegisterFunctions(state, kRows, data);
  // Grids are registered separately, since they have none of the common rows above.
  RegisterGridFunctions(state, data);
}

// Registration receives the address of the family's own data, so the tables live inside the
// returned family.
std::unique_ptr<CDataStructureFamily> MakeDataStructureFamily(ScriptState& state) {
  auto family = std::make_unique<CDataStructureFamily>();
  RegisterDataStructureFunctions(state, &family->data);
  return family;
}

}  // namespace bk
