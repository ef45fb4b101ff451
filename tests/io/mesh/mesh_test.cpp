#include "base/text.h"
#include "io/loading.h"

namespace qeb::test {
namespace {

using testing::ElementsAre;
using MeshFile = Loading;

TEST_F(MeshFile, ObjReferencesResolveWhereTheyStandAndABadOneCostsItsTriangle) {
  const MeshData loaded = mesh("obj",
                               "v 10 10 10 1 0.5 0\nv 12 10 10 255 128 0\nv 10 12 10 1\nvn 0 1 0\n"
                               "f -3//-1 -2/7/1 -1\nf 1 2 9\nf 0 abc 1 2 3 4\nvn 1 0 0\nv 12 12 12\n");
  EXPECT_THAT(loaded.indices, ElementsAre(0, 1, 2, 0, 1, 2, 0, 2, 3));
  EXPECT_THAT(loaded.normals, ElementsAre(Vec3(0, 1, 0), Vec3(0, 1, 0), Vec3(0), Vec3(0)));
  EXPECT_THAT(loaded.colors,
              ElementsAre(Rgba8(255, 127, 0, 255), Rgba8(255, 128, 0, 255), Rgba8(200, 200, 200, 255), testing::_));
  EXPECT_EQ(loaded.origin, DVec3(11));
  EXPECT_EQ(loaded.bounds_min, Vec3(-1));
}

TEST_F(MeshFile, StlIsBinaryByItsLengthAndRepairsNormals) {
  const std::array<Vec3, 3> corners = {Vec3(0), Vec3(2, 0, 0), Vec3(0, 2, 0)};
  const std::string text = "vertex 0 0 0\r\n vertex 2 0 0\r\nvertex 0 2 0\r\nvertex 9 9 9\r\nendfacet\r\n";
  for (const std::string& file : {with_bytes("solid" + std::string(75, ' '), 2, Vec3(0), corners, uint16_t{0},
                                             Vec3(0, 5, 0), corners, uint16_t{0}),
                                  "solid\nfacet normal 0 0 0\n" + text + "facet normal 0 5\n" + text}) {
    const MeshData loaded = mesh("stl", file);
    EXPECT_THAT(loaded.indices, ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_EQ(loaded.origin, DVec3(1, 1, 0));
    EXPECT_EQ(loaded.positions[1], Vec3(1, -1, 0));
    EXPECT_EQ(loaded.normals[0], Vec3(0, 0, 1));
    EXPECT_EQ(loaded.normals[3], Vec3(0, 1, 0));
  }
}

// A mesh whose file gives no colours has only the grey that its reader chose, which a conversion must not pass on.
TEST_F(MeshFile, SaysWhetherItsFileGaveColours) {
  const std::array<Vec3, 3> corners = {Vec3(0), Vec3(2, 0, 0), Vec3(0, 2, 0)};
  const std::string ply =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
  const std::string face = "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
  const std::string binary_ply = replace_all(ply, "ascii", "binary_little_endian");
  const struct {
    const char* extension;
    std::string file;
    bool coloured;
  } kCases[] = {
      {"stl", with_bytes("solid" + std::string(75, ' '), 1, Vec3(0), corners, uint16_t{0}), false},
      {"stl", "solid\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 2 0\nendfacet\n", false},
      {"obj", "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n", false},
      {"obj", "v 0 0 0 1 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n", true},
      {"ply", ply + face + "0 0 0\n2 0 0\n0 2 0\n3 0 1 2\n", false},
      {"ply", ply + "property uchar red\n" + face + "0 0 0 9\n2 0 0 9\n0 2 0 9\n3 0 1 2\n", true},
      {"ply", with_bytes(binary_ply + face, corners, uint8_t{3}, 0, 1, 2), false},
      {"ply",
       with_bytes(binary_ply + "property uchar red\nproperty uchar green\nproperty uchar blue\n" + face, corners[0],
                  Rgb8(9), corners[1], Rgb8(9), corners[2], Rgb8(9), uint8_t{3}, 0, 1, 2),
       true},
  };
  for (const auto& [extension, file, coloured] : kCases) {
    SCOPED_TRACE(file);
    const MeshData loaded = mesh(extension, file);
    EXPECT_EQ(loaded.triangle_count(), 1);
    EXPECT_EQ(loaded.has_colours, coloured);
  }
}

TEST_F(MeshFile, RefusalsNameTheirReason) {
  EXPECT_EQ(error("obj", "# \xFF"), "OBJ is not valid UTF-8: invalid byte sequence");
  EXPECT_EQ(error("obj", "v 1 2\n"), "OBJ has no vertices");
  EXPECT_EQ(error("obj", "v 1 2 3\nf 1 1\n"), "OBJ has no faces — load it as a point cloud instead");
  EXPECT_EQ(error("obj", "v 1 2 3\nf 1 2 -2\n"), "OBJ faces referenced no valid vertices");
  EXPECT_EQ(error("stl", "solid endsolid"), "STL file is too short to be valid");
  EXPECT_EQ(error("stl", std::string(84, '\0')), "STL contains no triangles");
  EXPECT_EQ(error("stl", std::string(85, '\xFF')), "ASCII STL is not valid UTF-8: invalid byte sequence");
}

}  // namespace
}  // namespace qeb::test
