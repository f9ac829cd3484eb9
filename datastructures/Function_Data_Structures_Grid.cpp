// The grid functions (ds_grid_*).
#include <memory>

#include "datastructures/Function_Data_Structures.h"
#include "datastructures/Function_Data_Structures_Args.h"
#include "script/Code_Function.h"

namespace bk {

using namespace ds;

namespace {

// The grid named by argument i, the first by default. It is null once the missing-structure error
// has been shown, so each caller only has to return on null.
CDS_Grid* Grid(const RFunctionCall& c, int i = 0) {
  return Find(c, Data(c).grids, i);
}

// The region of arguments first .. first+3 of a grid.
RGridRegion RegionArgs(const RFunctionCall& c, const CDS_Grid& g, int first) {
  // Arguments first to first+3 are read as two corners, each rounded. The grid's own Region turns
  // them into a region of that grid, so the clipping rules live there and not in each function.
  return g.Region(ArgI(c, first), ArgI(c, first + 1), ArgI(c, first + 2), ArgI(c, first + 3));
}

void F_ds_grid_create(const RFunctionCall& c, RValue& r) {
  // Width and height are rounded. The table hands back the lowest free grid id, and that id is the
  // script result.
  r.SetReal(Data(c).grids.Create(std::make_unique<CDS_Grid>(ArgI(c, 0), ArgI(c, 1))));
}
void F_ds_grid_destroy(const RFunctionCall& c, RValue&) {
  // The grid is looked up first so that a missing id shows the error instead of passing silently
  // through Destroy.
  if (Grid(c)) Data(c).grids.Destroy(ArgI(c, 0));
}
void F_ds_grid_copy(const RFunctionCall& c, RValue&) {
  CDS_Grid* g = Grid(c);
  if (!g) return;
  // The source is copied into a temporary before the assignment, so copying a grid onto itself is
  // harmless. A missing destination returns before the source is looked up, so at most one error
  // is shown.
  if (CDS_Grid* source = Grid(c, 1)) *g = CDS_Grid(*source);
}
void F_ds_grid_write(const RFunctionCall& c, RValue& r) {
  // The result is the grid's hexadecimal text form. A missing grid leaves the result as it came.
  if (CDS_Grid* g = Grid(c)) r.SetString(g->Write());
}
void F_ds_grid_read(const RFunctionCall& c, RValue&) {
  // Read's success is dropped here. The fuzz target requires that an unreadable text leaves the
  // grid exactly as it was.
  if (CDS_Grid* g = Grid(c)) g->Read(c.args[1].String());
}
void F_ds_grid_resize(const RFunctionCall& c, RValue&) {
  if (CDS_Grid* g = Grid(c)) g->Resize(ArgI(c, 1), ArgI(c, 2));
}
void F_ds_grid_width(const RFunctionCall& c, RValue& r) {
  if (CDS_Grid* g = Grid(c)) r.SetReal(g->Width());
}
void F_ds_grid_height(const RFunctionCall& c, RValue& r) {
  if (CDS_Grid* g = Grid(c)) r.SetReal(g->Height());
}
void F_ds_grid_clear(const RFunctionCall& c, RValue&) {
  // Every cell takes argument 1 as it is, real or string.
  if (CDS_Grid* g = Grid(c)) g->Clear(c.args[1]);
}
void F_ds_grid_get(const RFunctionCall& c, RValue& r) {
  // The stored value is returned whole, so a string cell gives a string.
  if (CDS_Grid* g = Grid(c)) r = g->Get(ArgI(c, 1), ArgI(c, 2));
}

// One template serves set, add and multiply on a single cell. kOp picks the operation, arguments 1
// and 2 are the rounded cell and argument 3 is the value.
template <EGridOp kOp>
void F_cell(const RFunctionCall& c, RValue&) {
  if (CDS_Grid* g = Grid(c)) g->Apply(kOp, ArgI(c, 1), ArgI(c, 2), c.args[3]);
}
template <EGridOp kOp>
void F_region(const RFunctionCall& c, RValue&) {
  // The region comes from arguments 1 to 4 and the value from argument 5.
  if (CDS_Grid* g = Grid(c)) g->ApplyRegion(kOp, RegionArgs(c, *g, 1), c.args[5]);
}
template <EGridOp kOp>
void F_disk(const RFunctionCall& c, RValue&) {
  // The disk centre and radius are passed as unrounded reals, so a disk can sit between cells.
  if (CDS_Grid* g = Grid(c)) g->ApplyDisk(kOp, Arg(c, 1), Arg(c, 2), Arg(c, 3), c.args[4]);
}
template <EGridOp kOp>
void F_grid_region(const RFunctionCall& c, RValue&) {
  CDS_Grid* g = Grid(c);
  if (!g) return;
  // The destination is checked before the source. Arguments 2 to 7 are passed to ApplyGridRegion
  // rounded and in order.
  if (CDS_Grid* source = Grid(c, 1))
    g->ApplyGridRegion(kOp, *source, ArgI(c, 2), ArgI(c, 3), ArgI(c, 4), ArgI(c, 5), ArgI(c, 6),
                       ArgI(c, 7));
}

// Picks the statistic a template instance reports.
enum class EStat { kSum, kMax, kMin, kMean };
double StatOf(const RGridStats& s, EStat stat) {
  // An empty region or disk gives 0 for every statistic. This keeps min and max from reporting
  // whatever the stats start with, and stops the mean from dividing by zero.
  if (s.count == 0) return 0;
  switch (stat) {
    case EStat::kSum:
      return s.sum;
    case EStat::kMax:
      return s.max;
    case EStat::kMin:
      return s.min;
    case EStat::kMean:
      return s.sum / double(s.count);
  }
  // Reached only by a value outside the four enumerators.
  return 0;
}
template <EStat kStat>
void F_region_stat(const RFunctionCall& c, RValue& r) {
  // Example: a region holding the cells 2 and 4 has sum 6 and count 2, so the mean is 3.
  if (CDS_Grid* g = Grid(c)) r.SetReal(StatOf(g->RegionStats(RegionArgs(c, *g, 1)), kStat));
}
template <EStat kStat>
void F_disk_stat(const RFunctionCall& c, RValue& r) {
  if (CDS_Grid* g = Grid(c))
    r.SetReal(StatOf(g->DiskStats(Arg(c, 1), Arg(c, 2), Arg(c, 3)), kStat));
}

// 0 exists, 1 x, 2 y.
template <int kWhat>
void F_value_region(const RFunctionCall& c, RValue& r) {
  // kWhat 0 reports 1 when a match is found, 1 its x and 2 its y. When nothing matches, the result
  // is left as it came.
  CDS_Grid* g = Grid(c);
  int32_t x = 0, y = 0;
  // The search compares with the shared precision. With the default 1e-8, a cell holding
  // 0.30000000001 matches the value 0.3.
  if (!g || !g->FindInRegion(RegionArgs(c, *g, 1), c.args[5], Precision(c), x, y)) return;
  r.SetReal(kWhat == 0 ? 1 : kWhat == 1 ? x : y);
}
template <int kWhat>
void F_value_disk(const RFunctionCall& c, RValue& r) {
  CDS_Grid* g = Grid(c);
  int32_t x = 0, y = 0;
  // Same as the region form, but over a disk of real centre and radius given in arguments 1 to 3,
  // with the value in argument 4.
  if (!g || !g->FindInDisk(Arg(c, 1), Arg(c, 2), Arg(c, 3), c.args[4], Precision(c), x, y)) return;
  r.SetReal(kWhat == 0 ? 1 : kWhat == 1 ? x : y);
}

void F_ds_grid_shuffle(const RFunctionCall& c, RValue&) {
  // The script state is handed to Shuffle as it is.
  if (CDS_Grid* g = Grid(c)) g->Shuffle(c.state);
}

// The number in each row is the argument count the function is registered with. The templates give
// one row per operation or statistic.
constexpr RFunctionRow kGridRows[] = {
    {"ds_grid_create", 2, F_ds_grid_create},
    {"ds_grid_destroy", 1, F_ds_grid_destroy},
    {"ds_grid_copy", 2, F_ds_grid_copy},
    {"ds_grid_write", 1, F_ds_grid_write},
    {"ds_grid_read", 2, F_ds_grid_read},
    {"ds_grid_resize", 3, F_ds_grid_resize},
    {"ds_grid_width", 1, F_ds_grid_width},
    {"ds_grid_height", 1, F_ds_grid_height},
    {"ds_grid_clear", 2, F_ds_grid_clear},
    {"ds_grid_set", 4, F_cell<EGridOp::kSet>},
    {"ds_grid_add", 4, F_cell<EGridOp::kAdd>},
    {"ds_grid_multiply", 4, F_cell<EGridOp::kMultiply>},
    {"ds_grid_set_region", 6, F_region<EGridOp::kSet>},
    {"ds_grid_add_region", 6, F_region<EGridOp::kAdd>},
    {"ds_grid_multiply_region", 6, F_region<EGridOp::kMultiply>},
    {"ds_grid_set_disk", 5, F_disk<EGridOp::kSet>},
    {"ds_grid_add_disk", 5, F_disk<EGridOp::kAdd>},
    {"ds_grid_multiply_disk", 5, F_disk<EGridOp::kMultiply>},
    {"ds_grid_set_grid_region", 8, F_grid_region<EGridOp::kSet>},
    {"ds_grid_add_grid_region", 8, F_grid_region<EGridOp::kAdd>},
    {"ds_grid_multiply_grid_region", 8, F_grid_region<EGridOp::kMultiply>},
    {"ds_grid_get", 3, F_ds_grid_get},
    {"ds_grid_get_sum", 5, F_region_stat<EStat::kSum>},
    {"ds_grid_get_max", 5, F_region_stat<EStat::kMax>},
    {"ds_grid_get_min", 5, F_region_stat<EStat::kMin>},
    {"ds_grid_get_mean", 5, F_region_stat<EStat::kMean>},
    {"ds_grid_get_disk_sum", 4, F_disk_stat<EStat::kSum>},
    {"ds_grid_get_disk_max", 4, F_disk_stat<EStat::kMax>},
    {"ds_grid_get_disk_min", 4, F_disk_stat<EStat::kMin>},
    {"ds_grid_get_disk_mean", 4, F_disk_stat<EStat::kMean>},
    {"ds_grid_value_exists", 6, F_value_region<0>},
    {"ds_grid_value_x", 6, F_value_region<1>},
    {"ds_grid_value_y", 6, F_value_region<2>},
    {"ds_grid_value_disk_exists", 5, F_value_disk<0>},
    {"ds_grid_value_disk_x", 5, F_value_disk<1>},
    {"ds_grid_value_disk_y", 5, F_value_disk<2>},
    {"ds_grid_shuffle", 1, F_ds_grid_shuffle},
};

}  // namespace

void RegisterGridFunctions(ScriptState& state, RDataStructures* data) {
  // Every row gets data as its family data, which Data(c) casts back in each function.
  RegisterFunctions(state, kGridRows, data);
}

}  // namespace bk
