#include "core/primitives/cache.h"

#include "core/primitives/decompose.h"
#include "core/segment/up_frame.h"
#include "core/sgraph/build.h"
#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

struct PrimCache : testing::Test {
  std::vector<Vec3> points =
      test::Shapes{0.1f}.level({}, {0.6f, 0.6f}).sheet({2, 0, 0}, {0, 0.6f, 0}, {0, 0, 0.6f}).points;
  Progress progress;
  PrimDecomposition scene = decompose_primitives(points, kZUp, {}, progress).value();
};

TEST_F(PrimCache, RoundTripsInItsFixedLayout) {
  scene.components.at(1).cylinder = CylinderFit{{0, 0, 1}, {1, 2, 3}, 0.5f};
  scene.components.at(0).plane.reset();
  auto bytes = write_prim_cache(scene);
  EXPECT_EQ(as_text(bytes).substr(0, 12), std::string_view("QEBPRIM\1\2\0\0\0", 12));
  EXPECT_EQ(load_le<uint64_t>(&bytes[68]), scene.reps.size());
  EXPECT_EQ(bytes.size(), 76 + 8 * 8 + (12 + 16 + 3 * 4) * scene.reps.size() + 2 * (2 * 4 + 61) + 64 + 108);

  bytes.push_back(0);
  const PrimDecomposition read = read_prim_cache(bytes, points).value();
  EXPECT_TRUE(read.components == scene.components && read.supers == scene.supers && read.reps == scene.reps);
  EXPECT_EQ(read.point_component, scene.point_component);
  EXPECT_EQ(read.component_label, scene.component_label);
  EXPECT_EQ(write_prim_cache(read), write_prim_cache(scene));
}

TEST_F(PrimCache, MissesForAnotherCloudAxisOrANewerFile) {
  const test::TempDir folder;
  const fs::path cloud = folder.write("scan.las", "points");
  EXPECT_FALSE(load_prim_cache(cloud, points, kZUp));
  test::must(save_prim_cache(scene, cloud));
  EXPECT_EQ(folder.names(), std::vector<std::string>({"scan.las", "scan.las.qebprim"}));
  EXPECT_TRUE(load_prim_cache(cloud, points, {0, 0.01f, 1}));
  EXPECT_FALSE(load_prim_cache(cloud, points, -kZUp));
  EXPECT_FALSE(load_prim_cache(cloud, Positions(points).subspan(1), kZUp));
  auto other = points;
  other.front() = other.back();
  EXPECT_FALSE(load_prim_cache(cloud, other, kZUp));
  fs::last_write_time(cloud, fs::last_write_time(prim_cache_path(cloud)) + std::chrono::milliseconds(1));
  EXPECT_FALSE(load_prim_cache(cloud, points, kZUp));
}

TEST_F(PrimCache, DamagedFilesMissOrStaySafeToUse) {
  const auto bytes = write_prim_cache(scene);
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_FALSE(read_prim_cache(Bytes(bytes).first(i), points)) << i;
    auto flipped = bytes;
    flipped[i] ^= i % 2 ? 0xFF : 0x01;
    const auto read = read_prim_cache(flipped, points);
    if (!read) continue;
    for (uint32_t super = 0; super < read->supers.size(); ++super) {
      EXPECT_FALSE(prim_kind_name(read->supers[super].kind).empty());
      for (const uint32_t rep : component_points(*read, super)) ASSERT_TRUE(is_finite(read->reps.at(rep))) << i;
    }
    EXPECT_EQ(build_sgraph(*read, points, {}, 0, {.build_spaces = false}, progress).objects.size(), 2u);
  }
}

}  // namespace
}  // namespace qeb
