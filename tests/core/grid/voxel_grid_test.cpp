#include "core/grid/voxel_grid.h"

#include <gmock/gmock.h>

#include <map>

#include "core/grid/quantile.h"
#include "core/grid/rep_grid.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::ElementsAre;

std::vector<Vec3> random_points(size_t count, float size) {
  test::Random random;
  std::vector<Vec3> points(count);
  for (Vec3& point : points) point = {random.uniform(0, size), random.uniform(0, size), random.uniform(0, size)};
  return points;
}

TEST(CellIndex, KeysFloorAndSaturate) {
  EXPECT_EQ(cell_key({1, 1, 1}, 0.5f, {2, 0.999f, 1}), CellKey(2, -1, 0));
  EXPECT_EQ(cell_key({}, 1, {1e20f, -1e20f, kNan}), CellKey(INT32_MAX, INT32_MIN, 0));
}

TEST(CellIndex, NumbersCellsByFirstElementAcrossBatches) {
  const auto key_of = [](size_t i) { return CellKey(i * 7919 % 101, i / 300'000, -static_cast<int>(i % 3)); };
  const CellPartition partition = partition_by_key(1'200'000, key_of);
  std::map<std::tuple<int, int, int>, uint32_t> numbers;
  for (size_t i = 0; i < partition.cell_of.size(); ++i) {
    const CellKey key = key_of(i);
    ASSERT_EQ(partition.cell_of[i], numbers.try_emplace({key.x, key.y, key.z}, numbers.size()).first->second);
  }
  ASSERT_EQ(partition.cells.size(), numbers.size());
  for (uint32_t cell = 0; cell < numbers.size(); ++cell)
    EXPECT_EQ(partition.cells.find(partition.cells.keys()[cell]), cell);
  EXPECT_FALSE(partition.cells.contains({0, 0, 1}));
}

TEST(VoxelGrid, NeighboursMatchABruteForceSearchInScanOrder) {
  auto points = random_points(9000, 20);
  points[5] = {kNan, 1, 1};
  points[6] = {1e30f, 1, 1};
  const VoxelGrid grid = voxel_point_lists(points, 0.9f);
  for (uint32_t i = 0; i < points.size(); i += i < 10 ? 1 : 37) {
    std::vector<uint32_t> expected, found;
    for (uint32_t j = 0; j < points.size(); ++j) {
      if (j != i && length_squared(points[j] - points[i]) <= 0.9f * 0.9f) expected.push_back(j);
    }
    std::ranges::stable_sort(expected, {}, [&](uint32_t j) {
      const CellKey key = cell_key(grid.origin(), grid.cell(), points[j]);
      return std::tuple(key.z, key.y, key.x);
    });
    grid.for_each_neighbour({points[i], i}, 0.9f, [&](GridPoint other) { found.push_back(other.index); });
    ASSERT_EQ(found, expected) << i;

    std::array<Vec3, 3> storage;
    const auto first = grid.gather_neighbourhood({points[i], i}, 0.9f, storage);
    ASSERT_EQ(first.size(), 1 + std::min<size_t>(expected.size(), 2));
    for (size_t k = 1; k < first.size(); ++k) EXPECT_EQ(first[k], points[expected[k - 1]]);
  }
}

TEST(VoxelGrid, NearestLooksOnlyOneCellAroundAndKeepsTheFirstOfEquals) {
  const std::vector<Vec3> points = {{0, 0, 2}, {0, 0, 0}, {9, 0, 0}};
  const VoxelGrid grid = voxel_point_lists(points, 1);
  EXPECT_EQ(nearest_in_grid(grid, {0, 0, 1}), 1u);
  EXPECT_EQ(nearest_in_grid(grid, {-0.5f, 0, 2}), 0u);
  EXPECT_EQ(nearest_in_grid(grid, {5, 0, 0}), std::nullopt);
  EXPECT_EQ(nearest_in_grid(voxel_point_lists({}, 0), {}), std::nullopt);

  const auto scattered = random_points(3000, 10);
  const VoxelGrid fine = voxel_point_lists(scattered, 0.5f);
  for (uint32_t i = 0; i < scattered.size(); ++i) ASSERT_EQ(nearest_in_grid(fine, scattered[i]), i);
}

TEST(RepGrid, AveragesCellsAndLeavesOutPointsThatAreNotFinite) {
  const std::vector<Vec3> points = {{5, 0, 0}, {kInfinity, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, {0, kNan, 0}};
  const RepGrid grid = build_rep_grid(points, 1, 10);
  EXPECT_THAT(grid.reps, ElementsAre(Vec3(5, 0, 0), Vec3(0.25f, 0, 0)));
  EXPECT_THAT(reps_of_points(grid, points), ElementsAre(0, kNoIndex, 1, 1, kNoIndex));
  EXPECT_THAT(build_rep_grid_of_points(points, 1, 10).rep_of, ElementsAre(0, kNoIndex, 1, 1, kNoIndex));
  EXPECT_THAT(build_rep_grid_of_points(points, 1, 1).rep_of, ElementsAre(0, kNoIndex, 0, 0, kNoIndex));
  EXPECT_THAT(build_rep_grid_of_points(std::vector<Vec3>(2, Vec3(kNan)), 1, 10).rep_of,
              ElementsAre(kNoIndex, kNoIndex));
  EXPECT_FLOAT_EQ(build_rep_grid(points, 1, 0).cell, std::pow(1.5f, 6));
  EXPECT_FLOAT_EQ(build_rep_grid({}, kNan, 10).cell, 0.001f);
}

TEST(RepGrid, AdjacencyListsTheOccupiedCellsAroundWithXOutermost) {
  const RepGrid grid = build_rep_grid(random_points(9000, 24), 1, 1'000'000);
  const IndexLists adjacency = rep_adjacency(grid);
  ASSERT_EQ(adjacency.size(), grid.reps.size());
  for (uint32_t rep = 0; rep < grid.reps.size(); ++rep) {
    std::vector<uint32_t> expected;
    for (int k = 0; k < 27; ++k) {
      const auto other =
          grid.cell_index.find(offset_key(grid.cell_index.keys()[rep], k / 9 - 1, k / 3 % 3 - 1, k % 3 - 1));
      if (other && other != rep) expected.push_back(*other);
    }
    ASSERT_TRUE(std::ranges::equal(adjacency[rep], expected)) << rep;
  }
}

TEST(IndexLists, GroupsAscendingAndSkipsTheUngrouped) {
  const IndexLists lists = group_indices(std::vector<uint32_t>{2, kNoIndex, 0, 2}, 3);
  EXPECT_THAT(lists.offsets, ElementsAre(0, 1, 1, 3));
  EXPECT_THAT(lists.items, ElementsAre(2, 0, 3));
}

TEST(Quantile, PicksByRankOrByWeight) {
  for (const auto& [fraction, expected] : {std::pair{0.0f, 1}, {0.5f, 2}, {1.0f, 3}, {kNan, 1}}) {
    EXPECT_EQ(quantile_of_copy(std::vector<float>{3, 1, 2}, fraction), expected);
  }
  EXPECT_EQ(quantile({}, 0.5f), 0);
  EXPECT_EQ(weighted_quantile({{3, 1}, {1, 1}, {2, 2}}, 0.5f), 2);
  EXPECT_EQ(weighted_quantile({{3, 9}, {1, 1}, {2, 2}}, 0.5f), 3);
}

}  // namespace
}  // namespace qeb
