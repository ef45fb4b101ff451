#include "core/demo/demo_scene.h"

#include <gtest/gtest.h>

#include <set>

#include "core/demo/builder.h"
#include "support/meshes.h"

namespace qeb {
namespace {

std::span<const float> column(const PointCloud& cloud, std::string_view name) {
  return find_attribute(cloud.attributes, name)->values.slice();
}

TEST(DemoScene, CloudsHaveTheirClassesAndRepeat) {
  const struct {
    DemoScene scene;
    std::set<float> classes;
    std::optional<size_t> count;
  } cases[] = {
      {DemoScene::IndoorRoom, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {DemoScene::TerrainCity, {2, 5, 6}},
      {DemoScene::PowerlineCorridor, {2, 5, 14, 15}, 985'800},
      {DemoScene::Streetscape, {0, 5, 6, 90, 121, 124, 125, 127}, 1'656'000},
      {DemoScene::FactoryPipework, {2, 6, 7}},
  };
  for (const auto& [scene, classes, count] : cases) {
    SCOPED_TRACE(demo_dataset_name(scene));
    const PointCloud cloud = generate_demo_cloud(scene);
    const auto truth = column(cloud, "classification");
    const auto intensity = column(cloud, "intensity");
    ASSERT_EQ(truth.size(), count.value_or(cloud.points.size()));
    EXPECT_EQ(std::set<float>(truth.begin(), truth.end()), classes);
    for (size_t i = 0; i < truth.size(); ++i) ASSERT_EQ(intensity[i] > 50000, truth[i] == int{demo_class::Sign});
    EXPECT_TRUE(generate_demo_cloud(scene).points == cloud.points);
  }
}

TEST(DemoScene, CylindersClampTheirPointCount) {
  const struct {
    float radius, length;
    size_t count;
  } cases[] = {{1, 0.09f, 0}, {0.07f, 2.6f, 1500}, {0.22f, 2.6f, 2974}, {1, 42, 90000}};
  for (const auto& [radius, length, count] : cases) {
    DemoCloudBuilder builder(1);
    builder.add_cylinder({}, {0, 0, length}, radius, {250, 3, 0});
    const PointCloud cloud = std::move(builder).finish();
    EXPECT_EQ(cloud.points.size(), count);
    for (const PackedPoint& point : cloud.points) {
      ASSERT_NEAR(glm::length(Vec2(point.pos)), radius, 0.0041f);
      ASSERT_TRUE(rgb_of(point.color).r > 240 && rgb_of(point.color).g < 12) << "the jitter wrapped";
    }
  }
}

TEST(DemoScene, SculptureIsAClosedTube) {
  const auto mesh = std::get<MeshData>(generate_demo_data(DemoScene::Sculpture));
  EXPECT_EQ(mesh.positions.size(), 43'200u);
  ASSERT_EQ(mesh.triangle_count(), 86'400u);
  EXPECT_TRUE(test::topology_of(mesh).watertight());
  for (const Vec3 normal : mesh.normals) ASSERT_NEAR(glm::length(normal), 1, 1e-5);
}

}  // namespace
}  // namespace qeb
