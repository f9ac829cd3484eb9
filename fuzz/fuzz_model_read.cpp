// libFuzzer target: any text read as a model file either fails with no records or gives
// records whose file text reads back to the same records and text, and whose geometry can
// be built (bounded by the records read).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Graphics_3D_Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<bk::RModelRecord> records;
  if (!bk::parse_model_file(text, records)) {
    if (!records.empty()) std::abort();
    return 0;
  }
  const std::string written = bk::model_file_text(records);
  std::vector<bk::RModelRecord> again;
  if (!bk::parse_model_file(written, again) || bk::model_file_text(again) != written) std::abort();
  const bk::RModelGeometry g = bk::model_geometry(records, 0xFFFFFFFFu);
  for (const auto& r : g.ranges)
    if (r.first > g.vertices.size() || r.count > g.vertices.size() - r.first) std::abort();
  return 0;
}
