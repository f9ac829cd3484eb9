// Models: lists of records (primitive begin and end, vertices in their eight forms, and the
// shapes) that are replayed when drawn, their text file (reader and writer side by side) and
// the table of models of one run.
//
// The file: a line with the version 100, a line with the number of records, then one line per
// record: the kind, then ten values, each after one space, with four decimals and a point as
// the decimal separator whatever the locale. Lines end in CR LF. The reader takes
// whitespace-separated numbers, so any line ends do.
//
// A drawn model becomes one set of device vertex buffers, made on the first draw and kept
// until the records or the colour of vertices without a colour of their own change.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform_Device.h"
#include "support/Support_Id_Table.h"

namespace bk {

class CGraphicsDevice;

// Record kinds.
enum ModelRecordKind : int32_t {
  kModelBegin = 0,
  kModelEnd = 1,
  kModelVertex = 2,
  kModelVertexColor = 3,
  kModelVertexTexture = 4,
  kModelVertexTextureColor = 5,
  kModelVertexNormal = 6,
  kModelVertexNormalColor = 7,
  kModelVertexNormalTexture = 8,
  kModelVertexNormalTextureColor = 9,
  kModelBlock = 10,
  kModelCylinder = 11,
  kModelCone = 12,
  kModelEllipsoid = 13,
  kModelWall = 14,
  kModelFloor = 15,
};
constexpr int32_t kModelFileVersion = 100;

struct RModelRecord {
  int32_t kind = 0;
  std::array<double, 10> values{};
  bool operator==(const RModelRecord&) const = default;
};

// The model file's text for the records.
std::string model_file_text(const std::vector<RModelRecord>& records);
// Records from a model file's text; false for a wrong version, a record count beyond the
// records given, a number that does not parse or a record kind outside 0..15.
bool parse_model_file(std::string_view text, std::vector<RModelRecord>& records);

// The vertices of the drawn records relative to the model's origin, as ranges of primitives.
// Vertices without a colour take `default_color` (0xAARRGGBB). A primitive that is never
// ended, or whose kind is not 1..6, draws nothing; a primitive keeps at most 32001 vertices.
struct RModelGeometry {
  std::vector<RVertexNormal> vertices;
  std::vector<IDevice::RMeshRange> ranges;
};
RModelGeometry model_geometry(const std::vector<RModelRecord>& records, uint32_t default_color);

class C3DModel {
 public:
  ~C3DModel();
  const std::vector<RModelRecord>& records() const { return records_; }
  void add(int32_t kind, std::initializer_list<double> values);
  void clear();
  void set_records(std::vector<RModelRecord> records);

  // Draws the records at offset (x, y, z) with texture `texture` (a device texture, 0 none).
  void draw(CGraphicsDevice& device, double x, double y, double z, int texture,
            uint32_t default_color);
  // Frees the device buffers (when the device is still `device`).
  void release(IDevice* device);

 private:
  void drop_mesh();
  std::vector<RModelRecord> records_;
  IDevice* mesh_device_ = nullptr;
  int mesh_ = 0;
  bool mesh_empty_ = false;  // built, and nothing to draw
  bool mesh_valid_ = false;
  uint32_t mesh_color_ = 0;
};

// The models of one run, by index; a new model takes the lowest free index.
class CModelTable {
 public:
  int create();
  // Removes a model and frees its buffers on `device` (null: none to free).
  void destroy(int index, IDevice* device);
  C3DModel* get(int index) { return models_.Get(index); }
  // Frees every model's device buffers and every model.
  void clear(IDevice* device);

 private:
  TIdTable<C3DModel, std::unique_ptr<C3DModel>> models_;
};

}  // namespace bk
