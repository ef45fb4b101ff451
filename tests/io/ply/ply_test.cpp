#include "base/text.h"
#include "io/loading.h"

namespace qeb::test {
namespace {

using testing::ElementsAre;
using Ply = Loading;

// Header lines are separated by semicolons; "xyz" stands for three float properties.
std::string header(std::string_view format, std::string_view lines) {
  const std::string expanded = replace_all(lines, "xyz", "property float x;property float y;property float z");
  return fmt::format("ply\nformat {} 1.0\n{}\nend_header\n", format, replace_all(expanded, ";", "\n"));
}
std::string ascii(std::string_view lines, std::string_view body) { return header("ascii", lines).append(body); }
std::string binary(std::string_view lines, const auto&... values) {
  return with_bytes(header("binary_little_endian", lines), values...);
}

TEST_F(Ply, BinaryValuesKeepTheirSignAndWidthButColoursAreUnsigned) {
  const PointCloud loaded =
      cloud("ply", binary("comment no end_header yet;element vertex 1;property int x;property short y;property char z;"
                          "property char r;property ushort g;property float b;property int64 t;property uchar alpha;"
                          "property float nx;property uint big",
                          -1, int16_t{-2}, int8_t{-3}, uint8_t{200}, uint16_t{1000}, 0.5f, int64_t{-5}, uint8_t{9},
                          1.0f, 4'000'000'000u));
  EXPECT_EQ(loaded.origin, DVec3(-1, -2, -3));
  EXPECT_THAT(colors_of(loaded), ElementsAre(pack_color(200, 255, 127)));
  EXPECT_EQ(loaded.attributes.size(), 2);
  EXPECT_THAT(column_of(loaded, "t"), ElementsAre(-5));
  EXPECT_THAT(column_of(loaded, "big"), ElementsAre(4e9f));
}

TEST_F(Ply, AsciiColoursAreFractionsUnlessWholeInAnIntegerProperty) {
  const auto file = ascii("element vertex 5;xyz;property uchar red;property float green",
                          "0 0 0 1 1\n\n1 2\nx 1 1 0.5 300\n2 2 2 word\n3 3 3\n");
  EXPECT_THAT(colors_of(cloud("ply", file)),
              ElementsAre(pack_color(1, 255, 180), pack_color(127, 255, 180), grey(180)));
}

TEST_F(Ply, PointsThatAreNotFiniteGoWithTheirAttributes) {
  const PointCloud loaded = cloud("ply", binary("element vertex 3;xyz;property float id", Vec4(kNan, 0, 0, 0),
                                                Vec4(5, 6, 7, 1), Vec4(0, kInfinity, 0, 2)));
  EXPECT_EQ(loaded.origin, DVec3(5, 6, 7));
  EXPECT_THAT(column_of(loaded, "id"), ElementsAre(1));
  EXPECT_THAT(colors_of(loaded), ElementsAre(pack_color(180, 180, 185)));
  EXPECT_THAT(world_positions(cloud("ply", ascii("element vertex 2;xyz", "nan 0 0\n1 2 3\n"))),
              ElementsAre(DVec3(1, 2, 3)));
}

TEST_F(Ply, EverythingDeclaredIsSteppedOver) {
  constexpr std::string_view kLines =
      "element camera 1;property list uchar short k;element vertex 3;property list uchar uchar tags;xyz;element edge 1;"
      "property int e;element face 1;property uchar flag;property list uchar float uv;property list uchar short "
      "vertex_index;"
      "property list uchar float more";
  for (const std::string& file :
       {binary(kLines, '\1', int16_t{7}, '\0', Vec3(1, 1, 1), '\2', '\7', '\7', Vec3(3, 1, 1), '\1', '\7',
               Vec3(1, 3, 1), 7, '\7', '\1', 0.5f, '\3', glm::i16vec3(0, 2, 1), '\1', 0.5f),
        ascii(kLines, "1 7\n0 1 1 1\n2 7 7 3 1 1\n\n1 7 1 3 1\n7\n7 1 2 3 0 2 1 1 0.5\n")}) {
    const MeshData loaded = mesh("ply", file);
    EXPECT_THAT(loaded.positions, ElementsAre(Vec3(0), Vec3(2, 0, 0), Vec3(0, 2, 0)));
    EXPECT_THAT(loaded.indices, ElementsAre(0, 2, 1));
    EXPECT_EQ(loaded.normals[0], Vec3(0, 0, -1));
  }
}

TEST_F(Ply, PolygonsBecomeFansAndDamagedOnesAreLeftOut) {
  const MeshData loaded =
      mesh("ply", ascii("element vertex 5;xyz;element face 9;property list uchar int vertex_indices",
                        "nan 0 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
                        "4 1 2 3 4\n3 1 2 5\n4 1 2 3\n2 1 2\n3 0 1 2\n3 4 word 3 2\n"));
  EXPECT_THAT(loaded.indices, ElementsAre(1, 2, 3, 1, 3, 4, 4, 3, 2));
  EXPECT_EQ(loaded.bounds_max, Vec3(1, 1, 0));
  EXPECT_EQ(loaded.colors[1], Rgba8(200, 200, 200, 255));
}

TEST_F(Ply, RefusalsNameTheirReason) {
  constexpr std::string_view kMesh = "element vertex 1;xyz;element face 1;property list uchar int i";
  const std::pair<std::string, std::string_view> kCases[] = {
      {"ply", "not a PLY file"},
      {"ply\ncomment end_header\n", "PLY header missing end_header"},
      {"ply\nend_header", "PLY header is not terminated: no data after end_header"},
      {"ply\ncomment \xFF\nend_header\n", "PLY header not UTF-8: invalid byte sequence"},
      {ascii("element vertex -5;xyz", "1 2 3\n"), "PLY has no vertices"},
      {ascii("element vertex 1;xyz", "1 2\n"), "PLY has no vertices"},
      {ascii("element vertex 1;property float x", "1\n"), "PLY has no x/y/z vertex properties"},
      {ascii("element vertex 1;xyz", "1 2 3 \xFF\n"), "ASCII PLY not UTF-8: invalid byte sequence"},
      {binary("element vertex 2;xyz", Vec3(0), Vec2(0)), "PLY data truncated"},
      {ascii("element face 1", ""), "PLY mesh has no vertices"},
      {binary(kMesh, Vec2(0)), "PLY vertex data truncated"},
      {ascii(kMesh, "\n"), "PLY vertex data truncated"},
      {ascii(kMesh, "1 2\n"), "PLY vertex line too short"},
      {binary(kMesh, Vec3(0), '\3', IVec2(0)), "PLY face element produced no triangles"},
  };
  for (const auto& [file, message] : kCases) EXPECT_EQ(error("ply", file), message);
}

}  // namespace
}  // namespace qeb::test
