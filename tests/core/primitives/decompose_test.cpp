#include "core/primitives/decompose.h"

#include <gmock/gmock.h>

#include "core/demo/demo_scene.h"
#include "core/primitives/cache.h"
#include "core/primitives/cylinder.h"
#include "core/segment/up_frame.h"
#include "core/shapes.h"
#include "core/store/unpack.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::Contains;
using testing::Each;
using testing::FloatNear;
using enum PrimKind;

PrimDecomposition decompose(Positions points, const PrimSettings& settings = {}) {
  Progress progress;
  return decompose_primitives(points, kZUp, settings, progress).value();
}

std::vector<float> areas_of(const PrimDecomposition& scene, PrimKind kind, float at_least = 0) {
  std::vector<float> areas;
  for (const PrimComponent& component : scene.components) {
    if (component.kind == kind && component.area >= at_least) areas.push_back(component.area);
  }
  return areas;
}

std::vector<float> radii_of(const PrimDecomposition& scene) {
  std::vector<float> radii;
  for (const PrimComponent& component : scene.components) {
    if (component.cylinder) radii.push_back(component.cylinder->radius);
  }
  return radii;
}

TEST(Decompose, TheDemoRoomHasFloorCeilingWallsAndAColumnOnAnyNumberOfThreads) {
  const auto points = positions_of(generate_demo_cloud(DemoScene::IndoorRoom).points);
  const PrimDecomposition room = decompose(points);
  EXPECT_THAT(areas_of(room, HPlane, 10), testing::ElementsAre(FloatNear(48, 2.5f), FloatNear(48, 2.5f)));
  EXPECT_EQ(areas_of(room, VPlane, 10).size(), 4u);
  EXPECT_THAT(radii_of(room), Contains(FloatNear(0.18f, 0.005f)));
  EXPECT_THAT(radii_of(decompose(points, {.cylinders = false})), testing::IsEmpty());
  with_worker_count(1, [&] { EXPECT_TRUE(write_prim_cache(decompose(points)) == write_prim_cache(room)); });

  const auto supers = point_supers(room);
  for (size_t i = 0; i < points.size(); i += 5003) {
    ASSERT_EQ(component_at(room, points[i]), supers[i]);
    EXPECT_THAT(component_points(room, supers[i]), Contains(prim_voxel_at(room, points[i]).value()));
  }
  EXPECT_EQ(component_at(room, {-5, 0, 0}), std::nullopt);
  EXPECT_TRUE(component_points(room, room.supers.size()).empty());
}

TEST(Decompose, TheRackPipesOfTheDemoFactoryAreCylinders) {
  const auto radii = radii_of(decompose(positions_of(generate_demo_cloud(DemoScene::FactoryPipework).points)));
  EXPECT_THAT(radii, Contains(FloatNear(0.28f, 0.01f)).Times(4));
  EXPECT_THAT(radii, Contains(FloatNear(0.40f, 0.01f)).Times(4));
}

TEST(Decompose, AStepIsOneSuperAndASlopingStripIsLinear) {
  const auto points =
      test::Shapes().level({}, {3, 3}).level({3, 0, 0.1f}, {3, 3}).sheet({0, 6, 0}, {4, 0, 4}, {0, 0.4f, 0}).points;
  const PrimDecomposition scene = decompose(points);
  ASSERT_EQ(scene.supers.size(), 2u);
  EXPECT_EQ(scene.supers[0].kind, HPlane);
  EXPECT_EQ(scene.supers[0].points, 2u * 60 * 60);
  EXPECT_GE(scene.components_of(scene.supers[0]).size(), 2u);
  EXPECT_EQ(scene.supers[1].kind, Linear);
  EXPECT_FALSE(scene.components.back().plane);
}

TEST(Decompose, WhatExceedsTheCapBecomesResidue) {
  test::Shapes shapes;
  for (int i = 0; i < 30; ++i) shapes.level({2 * i, 0, 0}, {1, 1});
  const PrimDecomposition scene = decompose(shapes.points, {.nmax = 18});
  EXPECT_EQ(areas_of(scene, HPlane).size(), 12u);
  EXPECT_EQ(areas_of(scene, Residue).size(), 6u + 1);
  EXPECT_THAT(scene.point_component, Each(testing::Lt(19u)));
}

TEST(Decompose, OddCloudsAndCancellation) {
  Progress progress{.total = 1000};
  EXPECT_FALSE(decompose_primitives({}, kZUp, {}, progress));
  EXPECT_FALSE(decompose_primitives(std::vector(3, Vec3(kNan)), kZUp, {}, progress));
  const std::vector<Vec3> points = {{1, 2, 3}, {kInfinity, 0, 0}};
  const PrimDecomposition single = decompose_primitives(points, {}, {}, progress).value();
  EXPECT_EQ(single.up, kZUp);
  EXPECT_EQ(single.supers.at(0).kind, Residue);
  EXPECT_THAT(single.point_component, testing::ElementsAre(0, kNoIndex));
  EXPECT_EQ(progress.done, 1000u);
  EXPECT_EQ(decompose(points, {.min_reps = 1}).supers.at(0).kind, Cluster);
  progress.cancel = true;
  EXPECT_FALSE(decompose_primitives(points, kZUp, {}, progress));
}

TEST(Decompose, SettingsAreClampedAndNeverNan) {
  const test::ScopedEnv voxel("QEB_PRIM_VOXEL", "nan"), reps("QEB_PRIM_MAX_REPS", "50"),
      cylinders("QEB_PRIM_CYL", "no");
  EXPECT_EQ(prim_settings().voxel, 0.12f);
  EXPECT_EQ(prim_settings().max_reps, 100'000u);
  EXPECT_TRUE(prim_settings().cylinders);
}

TEST(CylinderTest, NamesTheFirstTestThatFailsAlsoExactlyAlongX) {
  using enum CylinderReason;
  const Vec3 along(3, 0, 0);
  const auto tube = [&](float radius, float from = 0, float to = kTau) {
    return test::Shapes{0.02f}.tube({}, along, radius, from, to);
  };
  test::Shapes lopsided = tube(0.5f);
  for (int i = 0; i < 10; ++i) lopsided.tube({}, along, 0.5f, 0, kPi / 6);
  const std::pair<test::Shapes, CylinderReason> cases[] = {
      {tube(0.5f), Accepted},
      {tube(0.5f, 0, kPi), Accepted},
      {tube(0.5f, 0, kPi / 2), Coverage},
      {tube(0.5f, 0, kPi / 2).tube({}, along, 0.5f, kPi, 1.5f * kPi), Gap},
      {lopsided, Entropy},
      {tube(0.6f), Residual},
      {tube(0.5f).tube({}, along / 3.0f, 0.58f), Inliers},
      {test::Shapes{0.02f}.tube({}, along / 2.0f, 0.5f), Extent}};
  const CylinderLimits limits{.min_radius = 0.1f, .max_radius = 0.5f, .spacing = 0.02f, .cell = 0.12f};
  for (const auto& [shapes, reason] : cases) {
    EXPECT_EQ(cylinder_reason_name(test_cylinder({{1, 0, 0}, {}, 0.5f}, shapes.points, limits).reason),
              cylinder_reason_name(reason));
  }
  EXPECT_EQ(test_cylinder({{1, 0, 0}, {}, kNan}, tube(0.5f).points, limits).reason, Radius);
}

TEST(DecomposeFromLabels, ConnectedRunsBecomeComponentsUpToTheCap) {
  test::Shapes shapes;
  std::vector<uint32_t> labels(shapes.level({}, {1, 1}).level({3, 0, 0}, {2, 1}).points.size(), 7);
  labels.resize(shapes.sheet({5, 0, 0}, {0, 1.5f, 0}, {0, 0, 1}).points.size(), 9);
  labels.resize(shapes.level({9, 0, 0}, {1, 1}).points.size(), kNoIndex);
  Progress progress;
  const PrimDecomposition scene = decompose_from_labels(shapes.points, labels, kZUp, {}, progress).value();
  EXPECT_THAT(scene.component_label, testing::ElementsAre(7, 7, 9));
  EXPECT_EQ(scene.supers.at(0).kind, HPlane);
  EXPECT_EQ(scene.supers.at(2).kind, VPlane);
  EXPECT_EQ(scene.point_component.back(), kNoIndex);

  const PrimDecomposition capped = decompose_from_labels(shapes.points, labels, kZUp, {.nmax = 1}, progress).value();
  EXPECT_THAT(capped.component_label, testing::ElementsAre(7, kNoIndex));
  EXPECT_NEAR(capped.supers.at(0).centroid.x, 4, 0.1);
  EXPECT_EQ(capped.supers.at(1).kind, Residue);

  EXPECT_FALSE(decompose_from_labels(shapes.points, std::span(labels).subspan(1), kZUp, {}, progress));
  EXPECT_FALSE(decompose_from_labels(shapes.points, std::vector(labels.size(), kNoIndex), kZUp, {}, progress));
}

}  // namespace
}  // namespace qeb
