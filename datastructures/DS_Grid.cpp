/*
 * Implements the grid as one vector of cells stored column by column, so cell (x, y) sits at x ×
 * height + y. Region operations clip their corners once through Region; disk operations clip a
 * bounding box through DiskRange and keep the cells within distance r in ForDisk. Every change
 * then goes through ApplyCell, and every statistic through Include. Loops run x outside and y
 * inside, which follows the storage, so a region is read one column at a time. Write and Read
 * share one record layout: a type code, the width, the height, then every cell in storage order.
 */
#include "datastructures/DS_Grid.h"

#include <algorithm>
#include <cmath>

#include "datastructures/Support_Data_Structures.h"
#include "script/Function_Math.h"

namespace bk {

namespace {

// Mixed types under kAdd replace the cell: a string cell plus the real 3 becomes the real 3. Under
// kMultiply, anything other than two reals leaves the cell as it was.
void ApplyCell(EGridOp op, RValue& cell, const RValue& value) {
  switch (op) {
    case EGridOp::kSet:
      cell = value;
      break;
    case EGridOp::kAdd:
      if (cell.IsReal() && value.IsReal())
        cell.SetReal(cell.RawReal() + value.RawReal());
      else if (cell.IsString() && value.IsString())
        cell.Append(value.String());
      else
        cell = value;
      break;
    case EGridOp::kMultiply:
      if (cell.IsReal() && value.IsReal()) cell.SetReal(cell.RawReal() * value.RawReal());
      break;
  }
}

// The first value sets min and max whatever they held, so the values -5 and -2 give a max of -2,
// not the default 0.
void Include(RGridStats& s, double v) {
  if (s.count == 0 || v < s.min) s.min = v;
  if (s.count == 0 || v > s.max) s.max = v;
  s.sum += v;
  ++s.count;
}

// The cell range [from, to] of one axis of a disk, clipped to 0 .. size-1.
void DiskRange(double centre, double r, int32_t size, int32_t& from, int32_t& to) {
  // Example: centre 2.5, r 1, size 10 gives floor(1.5) = 1 and ceil(3.5) = 4, so cells 1 to 4. A
  // disk wholly outside gives lo > hi, and the negated test also catches NaN; both return the
  // empty range 0 to -1.
  const double lo = std::max(0.0, std::floor(centre - r));
  const double hi = std::min(double(size) - 1, std::ceil(centre + r));
  if (!(lo <= hi)) {
    from = 0;
    to = -1;
    return;
  }
  from = int32_t(lo);
  to = int32_t(hi);
}

}  // namespace

// width_ and height_ are declared before cells_, so the clamped sizes are ready when the vector is
// sized, and the product is taken in size_t.
CDS_Grid::CDS_Grid(int32_t width, int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      cells_(size_t(width_) * size_t(height_)) {}

// Only the overlapping min(width) × min(height) corner is kept, and each index is computed
// separately in both grids because the column height may change. Example: 3 × 4 resized to 2 × 5
// keeps x 0..1, y 0..3.
void CDS_Grid::Resize(int32_t width, int32_t height) {
  CDS_Grid resized(width, height);
  const int32_t w = std::min(width_, resized.width_), h = std::min(height_, resized.height_);
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y)
      resized.cells_[resized.Index(x, y)] = std::move(cells_[Index(x, y)]);
  *this = std::move(resized);
}

void CDS_Grid::Clear(const RValue& value) {
  std::fill(cells_.begin(), cells_.end(), value);
}

void CDS_Grid::Apply(EGridOp op, int32_t x, int32_t y, const RValue& value) {
  if (Inside(x, y)) ApplyCell(op, cells_[Index(x, y)], value);
}

// Corners are sorted, then clipped. Example: (5, 2, -3, 8) on a 4 × 6 grid gives x 0..3, y 2..5. A
// region wholly outside ends with x1 > x2 or y1 > y2, so the loops over it run zero times.
RGridRegion CDS_Grid::Region(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  RGridRegion r;
  r.x1 = std::max(std::min(x1, x2), 0);
  r.x2 = std::min(std::max(x1, x2), width_ - 1);
  r.y1 = std::max(std::min(y1, y2), 0);
  r.y2 = std::min(std::max(y1, y2), height_ - 1);
  return r;
}

// The region must already be clipped, as Region returns it. column[y] is cell (x, y) only because
// of the column-major layout.
void CDS_Grid::ApplyRegion(EGridOp op, const RGridRegion& region, const RValue& value) {
  for (int32_t x = region.x1; x <= region.x2; ++x) {
    RValue* column = cells_.data() + Index(x, 0);
    // Gives the same result as ApplyCell: because value is real, a real cell is added to and any
    // other cell is set to value.
    if (op == EGridOp::kAdd && value.IsReal()) {
      // The common case, kept free of the general cell rules.
      const double add = value.RawReal();
      for (int32_t y = region.y1; y <= region.y2; ++y) {
        RValue& cell = column[y];
        if (cell.IsReal())
          cell.SetReal(cell.RawReal() + add);
        else
          cell = value;
      }
      continue;
    }
    for (int32_t y = region.y1; y <= region.y2; ++y) ApplyCell(op, column[y], value);
  }
}

// Cell coordinates are integers and the centre may be fractional. Example: centre (2, 2), r 1
// keeps 5 cells of the 3 × 3 box.
template <class F>
void CDS_Grid::ForDisk(double xm, double ym, double r, F&& f) const {
  int32_t x1, x2, y1, y2;
  DiskRange(xm, r, width_, x1, x2);
  DiskRange(ym, r, height_, y1, y2);
  for (int32_t x = x1; x <= x2; ++x)
    for (int32_t y = y1; y <= y2; ++y)
      if ((x - xm) * (x - xm) + (y - ym) * (y - ym) <= r * r)
        if (!f(x, y)) return;
}

void CDS_Grid::ApplyDisk(EGridOp op, double xm, double ym, double r, const RValue& value) {
  ForDisk(xm, ym, r, [&](int32_t x, int32_t y) {
    ApplyCell(op, cells_[Index(x, y)], value);
    return true;
  });
}

void CDS_Grid::ApplyGridRegion(EGridOp op, const CDS_Grid& source, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, int32_t xpos, int32_t ypos) {
  const RGridRegion region = source.Region(x1, y1, x2, y2);
  // The offset comes from the unclipped smaller corner, so clipping the source does not move the
  // destination. Example: x1 = -2, x2 = 3, xpos = 10 gives dx = 12, and source column 0 lands on
  // column 12.
  const int64_t dx = int64_t(xpos) - std::min(x1, x2), dy = int64_t(ypos) - std::min(y1, y2);
  // Read the whole region first, so a grid applied onto itself uses its old cells.
  std::vector<RValue> copy;
  // The copy is pushed in the same x-then-y order as the loop below, so copy[k] is cell (x, y).
  if (&source == this) {
    for (int32_t x = region.x1; x <= region.x2; ++x)
      for (int32_t y = region.y1; y <= region.y2; ++y) copy.push_back(source.Cell(x, y));
  }
  size_t k = 0;
  for (int32_t x = region.x1; x <= region.x2; ++x)
    for (int32_t y = region.y1; y <= region.y2; ++y, ++k) {
      const int64_t tx = x + dx, ty = y + dy;
      // k is still incremented for skipped cells, because ++k sits in the loop header.
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      ApplyCell(op, cells_[Index(int32_t(tx), int32_t(ty))],
                copy.empty() ? source.Cell(x, y) : copy[k]);
    }
}

// An empty region leaves count, sum, min and max at 0.
RGridStats CDS_Grid::RegionStats(const RGridRegion& region) const {
  RGridStats s;
  for (int32_t x = region.x1; x <= region.x2; ++x) {
    const RValue* column = cells_.data() + Index(x, 0);
    for (int32_t y = region.y1; y <= region.y2; ++y) Include(s, column[y].Real());
  }
  return s;
}

RGridStats CDS_Grid::DiskStats(double xm, double ym, double r) const {
  RGridStats s;
  ForDisk(xm, ym, r, [&](int32_t x, int32_t y) {
    Include(s, Cell(x, y).Real());
    return true;
  });
  return s;
}

// fx and fy are written only when a match is found.
bool CDS_Grid::FindInRegion(const RGridRegion& region, const RValue& value, double precision,
                            int32_t& fx, int32_t& fy) const {
  for (int32_t x = region.x1; x <= region.x2; ++x)
    for (int32_t y = region.y1; y <= region.y2; ++y)
      if (CompareValues(Cell(x, y), value, precision) == 0) {
        fx = x;
        fy = y;
        return true;
      }
  return false;
}

bool CDS_Grid::FindInDisk(double xm, double ym, double r, const RValue& value, double precision,
                          int32_t& fx, int32_t& fy) const {
  bool found = false;
  ForDisk(xm, ym, r, [&](int32_t x, int32_t y) {
    if (CompareValues(Cell(x, y), value, precision) != 0) return true;
    fx = x;
    fy = y;
    found = true;
    return false;
  });
  return found;
}

// Performs 8 × width × height swaps between two cells drawn independently, which may be the same
// cell.
void CDS_Grid::Shuffle(ScriptState& state) {
  if (width_ == 0 || height_ == 0) return;
  const int64_t exchanges = int64_t(8) * width_ * height_;
  for (int64_t k = 0; k < exchanges; ++k) {
    const int32_t x1 = RandomBelow(state, width_), y1 = RandomBelow(state, height_);
    const int32_t x2 = RandomBelow(state, width_), y2 = RandomBelow(state, height_);
    std::swap(cells_[Index(x1, y1)], cells_[Index(x2, y2)]);
  }
}

std::string CDS_Grid::Write() const {
  CDSWriter w;
  w.Integer(kDSGridCode);
  w.Integer(width_);
  w.Integer(height_);
  for (const RValue& v : cells_) w.Value(v);
  return w.Hex();
}

// The declared cell count is checked against the remaining bytes before reserving, and the product
// is taken in uint64_t so it cannot overflow. The grid is changed only after every value has been
// read.
bool CDS_Grid::Read(std::string_view text) {
  std::optional<CDSReader> reader = OpenRecord(text, kDSGridCode);
  if (!reader) return false;
  const int32_t width = reader->Integer(), height = reader->Integer();
  if (!reader->ok() || width < 0 || height < 0) return false;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  if (count > reader->Remaining() / kDSMinValueBytes) return false;
  std::vector<RValue> cells;
  cells.reserve(size_t(count));
  for (uint64_t i = 0; i < count && reader->ok(); ++i) cells.push_back(reader->Value());
  if (!reader->ok()) return false;
  width_ = width;
  height_ = height;
  cells_ = std::move(cells);
  return true;
}

}  // namespace bk
