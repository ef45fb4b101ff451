#include "core/grid/eigen.h"
#include "core/grid/raster.h"
#include "core/grid/union_find.h"
#include "support/support.h"

namespace qeb {
namespace {

TEST(Eigen, DiagonalisesAndLeavesTheValuesUnsorted) {
  const Eigen3 known = eigen_sym3({{{2, 1, 0}, {1, 2, 0}, {0, 0, 1}}});
  EXPECT_NEAR(known.values[1], 3, 1e-6);
  EXPECT_LT(glm::distance(known.vectors[0], Vec3(0.70710677f, -0.70710677f, 0)), 1e-6);

  const SymMatrix3 matrix = {{{4, -2, 1.5f}, {-2, 3, 0.7f}, {1.5f, 0.7f, 9}}};
  const Eigen3 eigen = eigen_sym3(matrix).descending();
  EXPECT_TRUE(std::ranges::is_sorted(eigen.values, std::greater()));
  for (int j = 0; j < 3; ++j) {
    for (int row = 0; row < 3; ++row) {
      const float product = glm::dot(std::bit_cast<Vec3>(matrix[row]), eigen.vectors[j]);
      EXPECT_NEAR(product, eigen.values[j] * eigen.vectors[j][row], 1e-4);
    }
  }
}

TEST(UnionFind, TheSmallestIdIsTheRoot) {
  UnionFind sets = union_find_new_sized(5);
  EXPECT_TRUE(sets.union_sets(3, 2));
  EXPECT_TRUE(sets.union_sets(1, 0));
  EXPECT_TRUE(sets.union_sets(3, 1));
  EXPECT_FALSE(sets.union_sets(0, 2));
  EXPECT_EQ(sets.find_root(3), 0u);
  EXPECT_EQ(sets.size[0], 4u);
  EXPECT_EQ(sets.find_root(4), 4u);
}

TEST(Raster, ComponentsDoNotJoinAtCornersOrAcrossRows) {
  const uint8_t occupancy[] = {0, 0, 1, 1, 1, 0};
  EXPECT_EQ(label_raster_components(3, 2, occupancy).labels, (std::vector{-1, -1, 0, 1, 1, -1}));
}

TEST(Raster, ChamferDistances) {
  const uint8_t occupancy[] = {0, 0, 0, 0, 0, 1, 0, 0};
  const float diagonal = 2 * 1.4142135f;
  EXPECT_EQ(distance_transform(4, 2, 2, occupancy),
            (std::vector<float>{diagonal, 2, diagonal, diagonal + 2, 2, 0, 2, 4}));
}

TEST(Polyline, KeepsCornersBeyondTheTolerance) {
  const std::vector<Vec2> loop = {{0, 0}, {2, 0.5f}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  EXPECT_EQ(simplify_polyline(loop, 0.4f), loop);
  EXPECT_EQ(simplify_polyline(loop, 0.5f), (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}));
}

}  // namespace
}  // namespace qeb
