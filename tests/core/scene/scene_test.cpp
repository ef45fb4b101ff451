#include <bit>

#include "core/lod/build.h"
#include "core/scene/placement.h"
#include "core/scene/up_axis.h"
#include "core/scene/voxel_set.h"
#include "support/clouds.h"

namespace qeb {
namespace {

TEST(Placement, RollsThenPitchesThenYawsAboutThePivot) {
  const struct {
    Placement placement;
    Vec3 from, to;
  } cases[] = {{{.yaw_deg = 90}, {1, 0, 0}, {0, 1, 0}},
               {{.pitch_deg = 90}, {1, 0, 0}, {0, 0, -1}},
               {{.yaw_deg = 90, .pitch_deg = 90, .roll_deg = 90}, {0, 1, 0}, {0, 1, 0}},
               {{.translate = {0, 0, 1}, .yaw_deg = 180, .scale = 2, .pivot = {10, 0, 0}}, {11, 0, 0}, {8, 0, 1}},
               {{.scale = 1e-10f}, {1, 2, 3}, {1, 2, 3}}};
  for (const auto& [placement, from, to] : cases) {
    EXPECT_LT(glm::distance(transform_point(placement_matrix(placement), from), to), 1e-5);
  }
  EXPECT_EQ(describe_placement({.pivot = Vec3(5)}), "not moved");
  EXPECT_EQ(describe_placement({.scale = 1e-10f}), "not moved");
  EXPECT_EQ(describe_placement({.translate = {1, 0, 0}, .roll_deg = -3, .scale = 0.5f}),
            "moved 1.000, 0.000, 0.000 m · roll -3.00° · scaled ×0.5000");
}

TEST(Placement, PlacedNodesAndBoundsStillEncloseTheirPoints) {
  const PointStore store = test::must(build_point_store(test::clustered_cloud(5000), 100));
  const PointStore placed = apply_placement(store, {.translate = Vec3(7), .yaw_deg = 33, .roll_deg = 80, .scale = -2});
  Bounds enlarged = placed.bounds();
  for (const LodNode& node : placed.nodes) {
    for (const PackedPoint& point : placed.points.slice().subspan(node.first, node.count)) {
      ASSERT_LE(glm::distance(point.pos, node.centre), node.radius * 1.001f);
      enlarged.add(point.pos);
    }
  }
  EXPECT_EQ(enlarged.size(), placed.bounds().size());
}

// Each choice is a turn of the axes: there and back is exact to the bit, zeros keep their sign, and the matrix and the
// up direction agree with it.
TEST(UpAxisChoice, TurnsTheDataAndBackWithoutRounding) {
  using Bits = std::array<uint32_t, 3>;
  const Vec3 p(0.1f, -0.0f, 3e38f);
  for (size_t index = 0; index < kUpAxisCount; ++index) {
    const auto axis = static_cast<UpAxis>(index);
    SCOPED_TRACE(index);
    const Vec3 shown = to_display(axis, p);
    EXPECT_EQ(std::bit_cast<Bits>(to_data(axis, shown)), std::bit_cast<Bits>(p));
    EXPECT_EQ(up_axis_rotation(axis) * Vec3(1, 2, 3), to_display(axis, Vec3(1, 2, 3)));
    EXPECT_EQ(to_display(axis, up_direction(axis)), Vec3(0, 0, 1));
    EXPECT_TRUE(to_display(axis, Bounds{}).empty());
    const Bounds box = to_display(axis, Bounds{{-1, 2, 5}, {1, 3, 7}});
    EXPECT_EQ(box.size(), glm::abs(to_display(axis, Vec3(2, 1, 2))));
  }
}

TEST(Voxels, AverageColoursAndDropHiddenFaces) {
  const PackedPoint points[] = {{{0, 0, 0}, pack_color(10, 0, 0)},
                                {{0.5f, 0, 0}, pack_color(11, 0, 0, 40)},
                                {{1.5f, 0, 0}, 0},
                                {{4, 0, 0}, 0},
                                {{kNan, 3, 0}, 0}};
  const VoxelSet set = voxelize_points(points, DVec3(5), 1);
  ASSERT_EQ(set.voxels.size(), 3u);
  EXPECT_EQ(set.voxels[0], (PackedPoint{Vec3(0.5f), pack_color(10, 0, 0)}));

  const MeshData mesh = voxels_to_mesh(set);
  EXPECT_EQ(mesh.indices.size(), 60u + 36u);
  EXPECT_EQ(mesh.bounds_max, Vec3(5, 1, 1));
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    const auto corner = [&](size_t k) { return mesh.positions[mesh.indices[i + k]]; };
    EXPECT_EQ(glm::cross(corner(1) - corner(0), corner(2) - corner(0)), mesh.normals[mesh.indices[i]]);
  }
}

}  // namespace
}  // namespace qeb
