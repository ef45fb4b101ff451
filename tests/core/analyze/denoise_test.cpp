#include "core/analyze/denoise.h"

#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

TEST(Denoise, FloatersAndIslandsGoAndSurfacesStay) {
  test::Shapes scene;
  const size_t surfaces = scene.level({0, 0, 0}, {5, 5}).level({8, 0, 0}, {1, 1}).points.size();
  const size_t islands = scene.level({2, 2, 1}, {0.4f, 0.4f}).points.size();
  test::Random random;
  for (int i = 0; i < 30; ++i)
    scene.points.push_back({random.uniform(0, 5), random.uniform(0, 5), random.uniform(2, 6)});
  scene.points.push_back({kNan, 0, 0});

  const std::pair<DenoiseParams, size_t> cases[] = {
      {{}, surfaces},
      {{.remove_outliers = false}, surfaces},
      {{.remove_islands = false}, islands},
      {{.island_share = 2}, 10'000},
      {{.remove_outliers = false, .remove_islands = false}, scene.points.size()},
  };
  for (const auto& [params, kept] : cases) {
    std::vector<uint8_t> expected(kept, 1);
    expected.resize(scene.points.size());
    EXPECT_TRUE(denoise_points(scene.points, params) == expected) << "should keep the first " << kept;
  }
}

TEST(Denoise, KeepsTinyAndCollapsedClouds) {
  std::vector<Vec3> points(7);
  points.back().x = 1000;
  EXPECT_EQ(denoise_points(points, {}), std::vector<uint8_t>(7, 1));
  EXPECT_EQ(denoise_points(std::vector<Vec3>(5000), {}), std::vector<uint8_t>(5000, 1));
}

}  // namespace
}  // namespace qeb
