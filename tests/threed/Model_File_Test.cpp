// The model file: its exact text, reading it back, and what a bad file gives; the geometry a
// model's records make.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/Graphics_3D_Model.h"
#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

// Only the values given are copied, by position. The rest keep RModelRecord's defaults, which the
// expected text shows as 0.0000.
RModelRecord Record(int32_t kind, std::vector<double> values) {
  RModelRecord r;
  r.kind = kind;
  for (size_t i = 0; i < values.size(); ++i) r.values[i] = values[i];
  return r;
}

TEST(ModelFile, TextHasTheVersionCountAndFourDecimalsWithAPoint) {
  const std::vector<RModelRecord> records = {
      Record(kModelBegin, {4}),
      Record(kModelVertexColor, {1, -2.5, 0.12345, 255, 0.5}),
      Record(kModelEnd, {}),
  };
  // The text is a line with 100, a line with the record count, then each record as its
  // whole-number kind and ten values with four decimals, every line ending in CRLF; 0.12345 rounds
  // to 0.1235.
  const std::string expected =
      "100\r\n3\r\n"
      "0 4.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
      "3 1.0000 -2.5000 0.1235 255.0000 0.5000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
      "1 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n";
  EXPECT_EQ(model_file_text(records), expected);
  // A locale with a decimal comma changes nothing.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // Only the first installed locale from the list is tested, and the loop then breaks; if none is
  // installed, the check passes without running.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    if (!std::setlocale(LC_ALL, name)) continue;
    EXPECT_EQ(model_file_text(records), expected) << name;
    std::vector<RModelRecord> read;
    EXPECT_TRUE(parse_model_file(expected, read)) << name;
    EXPECT_EQ(read[1].values[1], -2.5) << name;
    break;
  }
  // The locale is restored so that later tests in the process format numbers as before.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(ModelFile, ReadsBackToTheSameTextAndAcceptsAnyLineEnds) {
  std::vector<RModelRecord> records;
  // One record is made of every kind from 0 to kModelFloor, with negative, large and many-digit
  // values.
  for (int k = 0; k <= kModelFloor; ++k)
    records.push_back(Record(k, {k + 0.25, -1e6, 3.14159, 0, 1, 2, 3, 4, 5, 6}));
  const std::string text = model_file_text(records);
  std::vector<RModelRecord> read;
  ASSERT_TRUE(parse_model_file(text, read));
  ASSERT_EQ(read.size(), records.size());
  // 3.14159 was written as 3.1416, so the read value is the rounded one, and writing the read
  // records gives the same text again.
  EXPECT_DOUBLE_EQ(read[3].values[2], 3.1416);  // four decimals kept
  EXPECT_EQ(model_file_text(read), text);
  // Lines ending in LF alone, a final line without an ending, and whole numbers without decimals
  // all read.
  ASSERT_TRUE(parse_model_file("100\n1\n2 1 2 3 0 0 0 0 0 0 0", read));
  EXPECT_EQ(read[0], Record(kModelVertex, {1, 2, 3}));
  // A negative count reads no records.
  ASSERT_TRUE(parse_model_file("100\r\n-3\r\n", read));
  EXPECT_TRUE(read.empty());
}

TEST(ModelFile, BadFilesGiveNoRecords) {
  const std::string record = "2 1 2 3 0 0 0 0 0 0 0\r\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"wrong version", "101\r\n1\r\n" + record},
      {"version not a number", "abc\r\n1\r\n" + record},
      {"count beyond the records", "100\r\n3\r\n" + record + record},
      {"ten million records claimed", "100\r\n10000000\r\n" + record},
      {"value that does not parse", "100\r\n1\r\n2 1 2 x 0 0 0 0 0 0 0\r\n"},
      {"decimal comma", "100\r\n1\r\n2 1,5 2 3 0 0 0 0 0 0 0\r\n"},
      {"too few values", "100\r\n1\r\n2 1 2 3\r\n"},
      {"kind above 15", "100\r\n1\r\n16 0 0 0 0 0 0 0 0 0 0\r\n"},
      {"negative kind", "100\r\n1\r\n-1 0 0 0 0 0 0 0 0 0 0\r\n"},
      {"kind not whole", "100\r\n1\r\n2.5 0 0 0 0 0 0 0 0 0 0\r\n"},
  };
  for (const auto& c : cases) {
    // The vector starts with one record so that the check below shows a failed read clears it
    // rather than leaving it untouched.
    std::vector<RModelRecord> read = {Record(kModelVertex, {1})};
    EXPECT_FALSE(parse_model_file(c.text, read)) << c.what;
    EXPECT_TRUE(read.empty()) << c.what;
  }
}

// Records become ranges, each with a first index, a count and a kind, into one shared vertex
// array. A begin of kind 4 draws, while kinds 0 and 7 draw nothing. A second begin drops the open
// primitive's vertices: vertex(0) is lost, and begin 5 keeps the three after it. A block gives 6
// faces of 4 vertices, which is 24.
TEST(ModelGeometry, OnlyEndedPrimitivesOfAKnownKindDraw) {
  auto vertex = [](double x) { return Record(kModelVertex, {x, 0, 0}); };
  const RModelRecord end = Record(kModelEnd, {});
  const struct {
    const char* what;
    std::vector<RModelRecord> records;
    size_t ranges, vertices;
  } cases[] = {
      {"triangle", {Record(kModelBegin, {4}), vertex(0), vertex(1), vertex(2), end}, 1, 3},
      {"kind 0", {Record(kModelBegin, {0}), vertex(0), vertex(1), vertex(2), end}, 0, 0},
      {"kind 7", {Record(kModelBegin, {7}), vertex(0), vertex(1), vertex(2), end}, 0, 0},
      {"never ended", {Record(kModelBegin, {4}), vertex(0), vertex(1), vertex(2)}, 0, 0},
      {"vertices outside a primitive", {vertex(0), end, vertex(1)}, 0, 0},
      {"begun again",
       {Record(kModelBegin, {4}), vertex(0), Record(kModelBegin, {5}), vertex(1), vertex(2),
        vertex(3), end},
       1,
       3},
      {"block", {Record(kModelBlock, {0, 0, 0, 1, 1, 1, 1, 1})}, 6, 24},
      // A shape inside an open primitive leaves the primitive whole.
      {"shape inside a primitive",
       {Record(kModelBegin, {4}), vertex(0), vertex(1),
        Record(kModelWall, {0, 0, 0, 1, 1, 1, 1, 1}), vertex(2), end},
       2,
       7},
  };
  // 0xFFFFFFFFu is the drawing colour for vertices that have none of their own.
  for (const auto& c : cases) {
    const RModelGeometry g = model_geometry(c.records, 0xFFFFFFFFu);
    EXPECT_EQ(g.ranges.size(), c.ranges) << c.what;
    EXPECT_EQ(g.vertices.size(), c.vertices) << c.what;
    // Every range must lie inside the vertex array, whatever the records were.
    for (const auto& r : g.ranges) EXPECT_LE(r.first + r.count, g.vertices.size()) << c.what;
  }
  // The shape inside the primitive: the primitive's three vertices stay together.
  const RModelGeometry g = model_geometry(cases[7].records, 0xFFFFFFFFu);
  const auto& primitive =
      g.ranges.back().kind == PrimitiveKind::TriangleList ? g.ranges.back() : g.ranges.front();
  ASSERT_EQ(primitive.count, 3u);
  // The vertex at first + 2 has x 2, so vertex(2), which comes after the wall, joined the
  // primitive's range and not the wall's.
  EXPECT_EQ(g.vertices[primitive.first + 2].x, 2.0f);
}

TEST(ModelGeometry, APrimitiveKeepsAtMost32001VerticesAndVerticesTheirForms) {
  std::vector<RModelRecord> records = {Record(kModelBegin, {1})};
  // 40000 vertices in one primitive; the range keeps the first 32001 and drops the rest.
  for (int i = 0; i < 40000; ++i) records.push_back(Record(kModelVertex, {double(i), 0, 0}));
  records.push_back(Record(kModelEnd, {}));
  records.push_back(Record(kModelBegin, {1}));
  // The values are position, normal, texture u and v, colour and alpha, in that order.
  records.push_back(Record(kModelVertexNormalTextureColor, {1, 2, 3, 0, 0, -1, 0.5, 0.25, 255, 1}));
  records.push_back(Record(kModelVertexTexture, {4, 5, 6, 0.75, 1}));
  records.push_back(Record(kModelEnd, {}));
  const RModelGeometry g = model_geometry(records, 0x80102030u);
  ASSERT_EQ(g.ranges.size(), 2u);
  EXPECT_EQ(g.ranges[0].count, 32001u);
  const RVertexNormal& a = g.vertices[g.ranges[1].first];
  EXPECT_EQ(a.nz, -1.0f);
  EXPECT_EQ(a.u, 0.5f);
  EXPECT_EQ(a.color, 0xFFFF0000u);  // red, opaque
  const RVertexNormal& b = g.vertices[g.ranges[1].first + 1];
  // A vertex without its own colour takes the colour passed to model_geometry unchanged, alpha
  // byte included. A vertex without a normal gets a zero normal, and its u and v come from its
  // texture values, 0.75 and 1.
  EXPECT_EQ(b.color, 0x80102030u);  // the drawing colour
  EXPECT_EQ(b.nx, 0.0f);
  EXPECT_EQ(b.v, 1.0f);
}

// The script functions save and load files; no display is needed.
using ModelFunctions = RuntimeTest;

TEST_F(ModelFunctions, SaveAndLoadRoundTripByteForByte) {
  Make();
  const std::string a = (folder / "a.d3d").string(), b = (folder / "b.d3d").string();
  const RValue saved = Exec(
      "m = d3d_model_create(); d3d_model_primitive_begin(m, pr_trianglelist);"
      "d3d_model_vertex_normal_texture_color(m, 1.5, -2, 3, 0, 0, -1, 0.25, 0.75, c_red, 0.5);"
      "d3d_model_vertex(m, 4, 5, 6); d3d_model_primitive_end(m);"
      "d3d_model_cylinder(m, 0, 0, 0, 10, 10, 20, 2, 1, true, 24);"
      "return d3d_model_save(m, '" +
      a + "')");
  EXPECT_EQ(saved.Real(), 1);
  // Load times 10 plus save is 11 only when both calls return 1.
  EXPECT_EQ(Exec("n = d3d_model_create(); return d3d_model_load(n, '" + a +
                 "') * 10 + d3d_model_save(n, '" + b + "')")
                .Real(),
            11);
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytes(a), bytes(b));
  // A kind 9 record holds a vertex with its normal, texture, colour and alpha; c_red is stored as
  // 255.0000.
  EXPECT_NE(bytes(a).find("\r\n9 1.5000 -2.0000 3.0000 0.0000 0.0000 -1.0000 0.2500 0.7500 "
                          "255.0000 0.5000\r\n"),
            std::string::npos);
}

TEST_F(ModelFunctions, BadIndicesAndFilesGiveZero) {
  Make();
  const std::string bad = (folder / "bad.d3d").string();
  // Version 99 is not the version the reader accepts, so loading this file fails.
  std::ofstream(bad) << "99\n0\n";
  EXPECT_EQ(Exec("m = d3d_model_create(); return d3d_model_load(m, '" + bad + "')").Real(), 0);
  EXPECT_EQ(Exec("return d3d_model_load(m, 'no such file.d3d')").Real(), 0);
  // Neither m + 5 nor -1 is a model, so both calls give 0 and so does their sum.
  EXPECT_EQ(
      Exec("return d3d_model_load(m + 5, '" + bad + "') + d3d_model_save(-1, 'x.d3d')").Real(), 0);
  // A destroyed model's index does nothing, and the next model takes it again.
  EXPECT_EQ(Exec("d3d_model_destroy(m); d3d_model_vertex(m, 1, 2, 3);"
                 "return d3d_model_save(m, 'x.d3d') * 10 + (d3d_model_create() == m)")
                .Real(),
            1);
}

}  // namespace
}  // namespace bk
