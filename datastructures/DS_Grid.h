// Grids: width columns of height cells each, cell (x, y) in column x; new cells are the
// real 0.
//
// Cell operations: set copies the value; add adds two reals, joins two strings and
// otherwise sets the cell to the value; multiply multiplies two reals and otherwise does
// nothing. A region runs from the smaller to the larger corner on each axis, clipped to
// the grid. A disk is the cells whose distance to the centre is at most r. Searches and
// sums walk x outside and y inside, from low to high, and read the real parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/Script_State.h"
#include "script/Variable_Class.h"

namespace bk {

enum class EGridOp { kSet, kAdd, kMultiply };

// A rectangle of cells, inclusive and already clipped; empty when x1 > x2 or y1 > y2.
struct RGridRegion {
  int32_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

// The result of a walk over cells: how many, the sum, min and max of their real parts,
// and the first cell equal to a value (x = -1 when none).
struct RGridStats {
  int64_t count = 0;
  double sum = 0, min = 0, max = 0;
};

class CDS_Grid {
 public:
  // Negative sizes count as 0.
  CDS_Grid(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void Resize(int32_t width, int32_t height);
  void Clear(const RValue& value);
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  RValue Get(int32_t x, int32_t y) const { return Inside(x, y) ? Cell(x, y) : RValue(); }
  const RValue& Cell(int32_t x, int32_t y) const { return cells_[Index(x, y)]; }

  void Apply(EGridOp op, int32_t x, int32_t y, const RValue& value);
  RGridRegion Region(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  void ApplyRegion(EGridOp op, const RGridRegion& region, const RValue& value);
  void ApplyDisk(EGridOp op, double xm, double ym, double r, const RValue& value);
  // The cells of source's region applied one by one at (xpos, ypos) onwards (the region's
  // corner before clipping lands on xpos, ypos). Source may be this grid: the region is
  // read in full before any cell is written.
  void ApplyGridRegion(EGridOp op, const CDS_Grid& source, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, int32_t xpos, int32_t ypos);

  RGridStats RegionStats(const RGridRegion& region) const;
  RGridStats DiskStats(double xm, double ym, double r) const;
  // The first equal cell in walk order; false when none.
  bool FindInRegion(const RGridRegion& region, const RValue& value, double precision, int32_t& x,
                    int32_t& y) const;
  bool FindInDisk(double xm, double ym, double r, const RValue& value, double precision, int32_t& x,
                  int32_t& y) const;

  void Shuffle(ScriptState& state);
  std::string Write() const;
  bool Read(std::string_view text);

 private:
  size_t Index(int32_t x, int32_t y) const { return size_t(x) * size_t(height_) + size_t(y); }
  // Calls f(x, y) for each cell of the disk in walk order; f returns false to stop.
  template <class F>
  void ForDisk(double xm, double ym, double r, F&& f) const;

  int32_t width_ = 0, height_ = 0;
  std::vector<RValue> cells_;  // column by column
};

}  // namespace bk
