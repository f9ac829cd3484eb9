// The data structure functions of the script language (ds_*): stacks, queues, lists, maps,
// priority queues and grids, each kind with its own table of ids, and the shared precision.
//
// Every function whose first argument is an id (rounded) checks it first; an id that names
// no live structure of the kind shows "Data structure with index does not exist." as a
// non-fatal error and the call gives the real 0. Positions and cells outside a structure
// are ignored by writers and give the real 0 to readers. Every structure is freed when the
// game ends or restarts; the precision lasts for the whole run.
#pragma once

#include <memory>

#include "datastructures/DS_Grid.h"
#include "datastructures/DS_Map.h"
#include "datastructures/DS_Priority.h"
#include "datastructures/DS_Sequences.h"
#include "datastructures/Support_Data_Structures.h"
#include "runtime/Run_Main.h"
#include "script/Script_State.h"

namespace bk {

inline constexpr char kMsgDataStructureMissing[] = "Data structure with index does not exist.";

// Every structure of a game and the precision.
struct RDataStructures {
  double precision = kDefaultPrecision;
  CDS_Table<CDS_Stack> stacks;
  CDS_Table<CDS_Queue> queues;
  CDS_Table<CDS_List> lists;
  CDS_Table<CDS_Map> maps;
  CDS_Table<CDS_Priority> priorities;
  CDS_Table<CDS_Grid> grids;
  // Frees every structure (the precision stays).
  void FreeAll();
};

// Registers the functions with `data` as their family data; data must outlive the state.
void RegisterDataStructureFunctions(ScriptState& state, RDataStructures* data);
void RegisterGridFunctions(ScriptState& state, RDataStructures* data);

// The family as the runtime sees it: frees every structure when the game ends or restarts.
class CDataStructureFamily : public IRuntimeFamily {
 public:
  void GameEnd(CRuntime&) override { data.FreeAll(); }
  RDataStructures data;
};

// A new family with its functions registered with the state.
std::unique_ptr<CDataStructureFamily> MakeDataStructureFamily(ScriptState& state);

}  // namespace bk
