#include "base/parallel.h"
#include "core/lod/build.h"
#include "core/lod/pick.h"
#include "core/lod/point_sizes.h"
#include "core/lod/sample.h"
#include "os/memory.h"
#include "support/clouds.h"
#include "support/memory.h"

namespace qeb {
namespace {

using test::must;

// Checks the subtree of `index` and returns the store position after it.
uint64_t expect_contiguous_subtree(const PointStore& store, int32_t index, int32_t& next_node) {
  EXPECT_EQ(index, next_node++) << "nodes are in pre-order";
  const LodNode& node = store.nodes[index];
  uint64_t end = node.first + node.count;
  for (const int32_t child : node.children) {
    if (child < 0) continue;
    EXPECT_EQ(store.nodes[child].first, end);
    end = expect_contiguous_subtree(store, child, next_node);
  }
  EXPECT_TRUE(std::ranges::all_of(store.points.slice().subspan(node.first, end - node.first), [&](PackedPoint point) {
    return glm::distance(point.pos, node.centre) <= node.radius * 1.0001f;
  }));
  return end;
}

int typical_level(const PointStore& store) {
  std::vector<int> levels;
  for (const PackedPoint& point : store.points.slice()) levels.push_back(alpha_of(point.color));
  std::ranges::sort(levels);
  return levels[levels.size() / 2];
}

TEST(Octree, IsAnAlignedPermutationOnAnyNumberOfThreads) {
  // Enough points for the size measurement to split the root as well.
  const PointCloud cloud = test::clustered_cloud(1'600'000);
  Progress progress;
  const PointStore store = must(build_point_store(cloud, kNodeCapacity, &progress));
  EXPECT_EQ(progress.done, 2 * cloud.points.size());

  std::vector<bool> seen(cloud.points.size());
  const auto ids = store.attributes.at(0).values.slice();
  ASSERT_EQ(ids.size(), seen.size());
  for (size_t s = 0; s < ids.size(); ++s) {
    const auto id = static_cast<size_t>(ids[s]);
    const PackedPoint point = store.points.slice()[s];
    ASSERT_FALSE(seen[id]);
    seen[id] = true;
    ASSERT_EQ((PackedPoint{point.pos, with_alpha(point.color, 255)}), cloud.points[id]);
    ASSERT_GT(alpha_of(point.color), 0) << "every point is measured";
  }
  int32_t next_node = 0;
  EXPECT_EQ(expect_contiguous_subtree(store, 0, next_node), store.point_count);

  with_worker_count(1, [&] {
    const PointStore serial = must(build_point_store(cloud));
    EXPECT_EQ(serial.nodes, store.nodes);
    EXPECT_TRUE(std::ranges::equal(serial.points.slice(), store.points.slice()));
  });
}

TEST(Octree, HandlesDegenerateClouds) {
  EXPECT_TRUE(must(build_point_store({})).nodes.empty());
  EXPECT_EQ(must(build_point_store(test::make_cloud(500, [](size_t) { return Vec3(1); }), 10)).nodes.size(), 1u);

  PointCloud hostile = test::clustered_cloud(5000);
  hostile.points[7].pos.x = kNan;
  hostile.points[8].pos = {kInfinity, -kInfinity, 3e38f};
  hostile.attributes.push_back({"short", LargeVector<float>(4999, 0)});
  const PointStore store = must(build_point_store(hostile, 100));
  EXPECT_EQ(store.point_count, 5000u);
  EXPECT_EQ(store.attributes.size(), 1u);
  EXPECT_FALSE(check_store_capacity(uint64_t{1} << 32));
}

TEST(PointSizes, FollowTheSpacing) {
  const auto grid = test::make_cloud(40'000, [](size_t i) { return Vec3(i % 200, i / 200, 0) * 0.01f; });
  const auto line = test::make_cloud(4000, [](size_t i) { return Vec3(i, 0, 0) * 0.01f; });
  EXPECT_NEAR(typical_level(must(build_point_store(grid))), size_level_of(0.0085f), 2);
  EXPECT_NEAR(typical_level(must(build_point_store(line))), size_level_of(0.0055f), 2);

  const os::ScopedAvailableMemory starved(1000);
  EXPECT_EQ(typical_level(must(build_point_store(grid))), 0);
}

TEST(PointSizes, AreTheSameWithinAnyWorkingMemory) {
  // Enough points for several groups, which then take turns.
  const PointStore store = must(build_point_store(test::clustered_cloud(1'600'000)));
  LargeVector<PackedPoint> points(store.points.slice().begin(), store.points.slice().end());
  for (PackedPoint& point : points) point.color = with_alpha(point.color, 255);
  measure_point_sizes(points, store.nodes, OctreeCube::around(store.bounds()).point_size_cap(), 1);
  EXPECT_TRUE(std::ranges::equal(points, store.points.slice()));
}

// Points that repeat one position, as scanners write for missed returns, fill a leaf that cannot be split.
TEST(PointSizes, MeasureALeafOfAnySizeWithinTheWorkingMemory) {
  if (!test::kMemoryIsMeasurable) GTEST_SKIP() << "memory is not measurable under the address sanitizer";
  constexpr size_t kPoints = 6'000'000;
  const PointStore store = must(build_point_store(test::make_cloud(kPoints, [](size_t) { return Vec3(1, 2, 3); })));
  ASSERT_EQ(store.nodes.size(), 1);
  LargeVector<PackedPoint> points(store.points.slice().begin(), store.points.slice().end());
  const uint64_t growth = test::growth_of_memory([&] { measure_point_sizes(points, store.nodes, 1.0f, 1); });
  // One part of the cloud at a time takes 60 MB; the whole leaf at once 240 MB.
  EXPECT_LT(growth, uint64_t{120} << 20);
  EXPECT_TRUE(std::ranges::all_of(
      points, [&](PackedPoint point) { return alpha_of(point.color) == alpha_of(points[0].color); }));
}

TEST(Sample, TakesWholeNodesFromTheTopInHeapOrder) {
  const auto cube = test::make_cloud(8000, [](size_t i) { return Vec3(i % 20, i / 20 % 20, i / 400); });
  const PointStore store = must(build_point_store(cube, 100));
  EXPECT_TRUE(sample_store_by_lod(store, 99).points.empty());
  EXPECT_EQ(sample_store_by_lod(store, 8000).points.size(), 8000u);

  // Of eight equal keys the heap yields the first, then its right child, then that one's right child.
  const auto nodes = sample_nodes(store, 450);
  const auto child = [&](int octant) { return store.nodes[store.nodes[0].children[octant]]; };
  EXPECT_EQ(nodes, (std::vector{store.nodes[0], child(0), child(2), child(6)}));

  const PointCloud sample = sample_store_by_lod(store, 450);
  for (size_t i = 0; i < sample.points.size(); ++i) {
    ASSERT_EQ(sample.points[i].pos, cube.points[sample.attributes[0].values.slice()[i]].pos);
  }
}

TEST(Pick, AgreesWithBruteForce) {
  const PointStore store = must(build_point_store(test::clustered_cloud(50'000), 200));
  const Points points = store.points.slice();
  test::Random random;
  int hits = 0;
  for (int ray = 0; ray < 200; ++ray) {
    const Vec3 eye = Vec3{random.normal(), random.normal(), random.normal()} * (ray % 2 ? 20.0f : 5000.0f);
    const Vec3 direction = glm::normalize(points[random.below(points.size())].pos + Vec3(0.3f) - eye);
    const float slope = ray % 3 ? 0.0001f : 0.05f;
    std::optional<Vec3> expected;
    float nearest = kInfinity;
    for (const PackedPoint& point : points) {
      const float along = glm::dot(point.pos - eye, direction);
      if (along <= 0 || along >= nearest || glm::length(point.pos - eye - along * direction) > slope * along) continue;
      expected = point.pos;
      nearest = along;
    }
    hits += expected.has_value();
    ASSERT_EQ(pick_point_on_ray(store, eye, direction, slope), expected) << "ray " << ray;
  }
  EXPECT_GT(hits, 50);
}

}  // namespace
}  // namespace qeb
