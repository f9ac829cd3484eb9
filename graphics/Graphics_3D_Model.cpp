/*
 * Turns model records into text and back, and into drawable geometry. model_file_text and
 * parse_model_file convert between records and the file text; model_geometry replays records into
 * one vertex array with ranges, sending shapes through the Graphics_3D builders. C3DModel keeps
 * its records and a cached device mesh built from model_geometry; every record change invalidates
 * the cache, and the next draw rebuilds it. CModelTable owns the models and releases their meshes
 * before removing them.
 */
#include "graphics/Graphics_3D_Model.h"

#include <charconv>
#include <cmath>

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Matrix.h"

namespace bk {

// ---------------------------------------------------------------- the file

namespace {

void AppendFixed4(std::string& out, double v) {
  // 400 characters hold the widest double in fixed form, about 309 integer digits plus a sign, the
  // point and four decimals.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  // On a conversion failure nothing is appended, not even a placeholder, so the line's value count
  // drops.
  if (ec != std::errc()) return;
  std::string_view text(buf, size_t(end - buf));
  // A value that rounds to zero is written without a sign.
  if (text == "-0.0000") text = "0.0000";
  out.append(text);
}

// Whitespace-separated numbers, read one at a time.
class CTokens {
 public:
  explicit CTokens(std::string_view text) : text_(text) {}
  std::string_view next() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    const size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    // At the end of the text this returns an empty token, which integer and real reject.
    return text_.substr(start, pos_ - start);
  }
  bool integer(int64_t& out) {
    std::string_view t = next();
    // from_chars does not take a leading plus, so it is stripped first.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole token must be consumed: "12x" fails rather than reading 12.
    return !t.empty() && ec == std::errc() && end == t.data() + t.size();
  }
  bool real(double& out) {
    std::string_view t = next();
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size();
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::string model_file_text(const std::vector<RModelRecord>& records) {
  std::string out = std::to_string(kModelFileVersion) + "\r\n";
  out += std::to_string(records.size()) + "\r\n";
  for (const RModelRecord& r : records) {
    out += std::to_string(r.kind);
    for (double v : r.values) {
      out += ' ';
      AppendFixed4(out, v);
    }
    out += "\r\n";
  }
  return out;
}

bool parse_model_file(std::string_view text, std::vector<RModelRecord>& records) {
  records.clear();
  CTokens tokens(text);
  int64_t version = 0, count = 0;
  // The version and the count come before any record; a failure here leaves records empty.
  if (!tokens.integer(version) || version != kModelFileVersion || !tokens.integer(count))
    return false;
  // Records are stored only as they are read, so a count beyond the file costs nothing.
  for (int64_t i = 0; i < count; ++i) {
    RModelRecord r;
    int64_t kind = 0;
    // Kinds are checked against kModelBegin..kModelFloor, so 16 or -1 rejects the whole file.
    if (!tokens.integer(kind) || kind < kModelBegin || kind > kModelFloor) {
      records.clear();
      return false;
    }
    r.kind = int32_t(kind);
    // Each record needs exactly ten reals after its kind, whatever the kind uses.
    for (double& v : r.values) {
      if (!tokens.real(v)) {
        records.clear();
        return false;
      }
    }
    records.push_back(r);
  }
  return true;
}

// ---------------------------------------------------------------- geometry

namespace {

uint32_t RecordColor(double color, double alpha) {
  // NaN becomes 0 and the value is clamped to the int range before rounding, so the int conversion
  // cannot overflow.
  const double c = std::isnan(color) ? 0 : std::clamp(color, -2147483648.0, 2147483647.0);
  // Alpha is clamped to 0..1, with NaN taken as 0.
  return color_to_argb(int(std::nearbyint(c)), std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0));
}

RVertexNormal RecordVertex(const RModelRecord& r, uint32_t default_color) {
  const auto& v = r.values;
  // Position from values 0..2; normal and texture coordinates start at zero and colour at
  // default_color, which kModelVertex keeps as is.
  RVertexNormal out{float(v[0]), float(v[1]), float(v[2]), 0, 0, 0, default_color, 0, 0};
  auto normal = [&] {
    out.nx = float(v[3]);
    out.ny = float(v[4]);
    out.nz = float(v[5]);
  };
  switch (r.kind) {
    case kModelVertexColor:
      out.color = RecordColor(v[3], v[4]);
      break;
    case kModelVertexTexture:
      out.u = float(v[3]);
      out.v = float(v[4]);
      break;
    case kModelVertexTextureColor:
      out.u = float(v[3]);
      out.v = float(v[4]);
      out.color = RecordColor(v[5], v[6]);
      break;
    case kModelVertexNormal:
      normal();
      break;
    case kModelVertexNormalColor:
      normal();
      out.color = RecordColor(v[6], v[7]);
      break;
    case kModelVertexNormalTexture:
      normal();
      out.u = float(v[6]);
      out.v = float(v[7]);
      break;
    case kModelVertexNormalTextureColor:
      normal();
      out.u = float(v[6]);
      out.v = float(v[7]);
      out.color = RecordColor(v[8], v[9]);
      break;
    default:
      break;
  }
  return out;
}

int RoundSteps(double v) {
  // Example: 2.4 rounds to 2 and clamps to 3; 200 clamps to 128; NaN gives 3.
  return std::isnan(v) ? 3 : int(std::clamp(std::nearbyint(v), 3.0, 128.0));
}

}  // namespace

RModelGeometry model_geometry(const std::vector<RModelRecord>& records, uint32_t default_color) {
  RModelGeometry g;
  RShapeSink sink = [&g](PrimitiveKind kind, std::span<const RVertexNormal> v) {
    // Each shape primitive becomes a range starting at the current end of the vertices.
    g.ranges.push_back({kind, uint32_t(g.vertices.size()), uint32_t(v.size())});
    g.vertices.insert(g.vertices.end(), v.begin(), v.end());
  };
  // The open primitive: its kind and where its vertices start.
  int kind = 0;
  bool open = false;
  size_t first = 0;
  std::vector<RVertexNormal> shape_vertices;
  for (const RModelRecord& r : records) {
    const auto& v = r.values;
    const RShape shape{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], default_color};
    switch (r.kind) {
      case kModelBegin:
        // A new begin drops an unfinished primitive.
        if (open) g.vertices.resize(first);
        // Clamping keeps the int conversion defined; out-of-range kinds land on -1 or 7, which End
        // then drops. Example: 9.6 rounds to 10 and clamps to 7.
        kind = std::isnan(v[0]) ? 0 : int(std::clamp(std::nearbyint(v[0]), -1.0, 7.0));
        open = true;
        first = g.vertices.size();
        break;
      case kModelEnd:
        if (!open) break;
        open = false;
        // Only kinds 1..6 with at least one vertex make a range; anything else has its vertices
        // cut off again.
        if (kind >= 1 && kind <= 6 && g.vertices.size() > first)
          g.ranges.push_back(
              {PrimitiveKind(kind), uint32_t(first), uint32_t(g.vertices.size() - first)});
        else
          g.vertices.resize(first);
        break;
      case kModelBlock:
      case kModelCylinder:
      case kModelCone:
      case kModelEllipsoid:
      case kModelWall:
      case kModelFloor: {
        // A shape inside an open primitive lands before it, leaving the primitive whole.
        RModelGeometry shape_geometry;
        RShapeSink shape_sink = [&shape_geometry](PrimitiveKind k,
                                                  std::span<const RVertexNormal> sv) {
          shape_geometry.ranges.push_back(
              {k, uint32_t(shape_geometry.vertices.size()), uint32_t(sv.size())});
          shape_geometry.vertices.insert(shape_geometry.vertices.end(), sv.begin(), sv.end());
        };
        // While a primitive is open, shape output goes into a separate buffer so that it is not
        // mixed with the primitive's vertices.
        const RShapeSink& out = open ? shape_sink : sink;
        if (r.kind == kModelBlock) shape_block(shape, out);
        if (r.kind == kModelCylinder) shape_cylinder(shape, v[8] >= 0.5, RoundSteps(v[9]), out);
        if (r.kind == kModelCone) shape_cone(shape, v[8] >= 0.5, RoundSteps(v[9]), out);
        if (r.kind == kModelEllipsoid) shape_ellipsoid(shape, RoundSteps(v[8]), out);
        if (r.kind == kModelWall) shape_wall(shape, out);
        if (r.kind == kModelFloor) shape_floor(shape, out);
        if (open) {
          const uint32_t shift = uint32_t(shape_geometry.vertices.size());
          // Shape vertices go in at first, ahead of the open primitive. Earlier ranges end at or
          // before first, so they stay valid.
          g.vertices.insert(g.vertices.begin() + std::ptrdiff_t(first),
                            shape_geometry.vertices.begin(), shape_geometry.vertices.end());
          // Example: first 10, open primitive at 10..13, a block adds 24 vertices at 10..33 with
          // ranges shifted by 10; the primitive moves to 34..37 and first becomes 34.
          for (auto& range : shape_geometry.ranges) range.first += uint32_t(first);
          g.ranges.insert(g.ranges.end(), shape_geometry.ranges.begin(),
                          shape_geometry.ranges.end());
          first += shift;
        }
        break;
      }
      default:  // the vertex forms
        // Vertices outside a begin are ignored, and a primitive stops growing at
        // kMaxPrimitiveVertices.
        if (open && g.vertices.size() - first < kMaxPrimitiveVertices)
          g.vertices.push_back(RecordVertex(r, default_color));
        break;
    }
  }
  // A primitive still open at the end is dropped.
  if (open) g.vertices.resize(first);
  return g;
}

// ---------------------------------------------------------------- models

C3DModel::~C3DModel() = default;

void C3DModel::add(int32_t kind, std::initializer_list<double> values) {
  RModelRecord r;
  r.kind = kind;
  size_t i = 0;
  // Values beyond ten are ignored; missing ones stay 0.
  for (double v : values)
    if (i < r.values.size()) r.values[i++] = v;
  records_.push_back(r);
  drop_mesh();
}

void C3DModel::clear() {
  records_.clear();
  drop_mesh();
}

void C3DModel::set_records(std::vector<RModelRecord> records) {
  records_ = std::move(records);
  drop_mesh();
}

void C3DModel::drop_mesh() {
  mesh_valid_ = false;
}

void C3DModel::draw(CGraphicsDevice& device, double x, double y, double z, int texture,
                    uint32_t default_color) {
  IDevice* d = device.device();
  if (!d) return;
  // Rebuilds on changed records, another device or another default colour, since the colour is
  // baked into vertices.
  if (!mesh_valid_ || mesh_device_ != d || mesh_color_ != default_color) {
    // A mesh made on another device is only forgotten, not destroyed through this device.
    if (mesh_ && mesh_device_ == d) d->destroy_mesh(mesh_);
    mesh_ = 0;
    const RModelGeometry g = model_geometry(records_, default_color);
    // Empty geometry leaves mesh_ at 0 but still marks the cache valid, so it is not rebuilt on
    // every draw.
    if (!g.ranges.empty()) mesh_ = d->create_mesh(g.vertices, g.ranges);
    mesh_device_ = d;
    mesh_color_ = default_color;
    mesh_valid_ = true;
  }
  if (!mesh_) return;
  // The offset applies before the world transform, as if added to every position.
  const RMatrix world = device.world();
  device.set_world(matrix_multiply(matrix_translation(x, y, z), world));
  d->draw_mesh(mesh_, texture, TextureAddress::FromStates);
  // The caller's world transform is put back after drawing.
  device.set_world(world);
}

void C3DModel::release(IDevice* device) {
  // Destroys only through the device that made the mesh; the state is reset in every case.
  if (mesh_ && device && mesh_device_ == device) device->destroy_mesh(mesh_);
  mesh_ = 0;
  mesh_device_ = nullptr;
  mesh_valid_ = false;
}

int CModelTable::create() {
  return models_.Add(std::make_unique<C3DModel>());
}

void CModelTable::destroy(int index, IDevice* device) {
  if (C3DModel* m = models_.Get(index)) m->release(device);
  // Remove runs even when no model was found at the index.
  models_.Remove(index);
}

void CModelTable::clear(IDevice* device) {
  // Each model frees its mesh before the table drops them all.
  models_.ForEach([device](int, C3DModel& m) { m.release(device); });
  models_.Clear();
}

}  // namespace bk
