#include "core/segment/normals.h"

#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

TEST(Normals, FloorAndCeilingFaceTheRoom) {
  const auto points = test::Shapes().level({0, 0, 0}, {4, 4}).level({0, 0, 3}, {4, 4}).points;
  const auto normals = estimate_normals(points, 5000);
  for (size_t i = 0; i < points.size(); ++i) ASSERT_GT(normals[i].z * (points[i].z < 1 ? 1 : -1), 0.999f) << i;
}

TEST(Normals, AgreeAllRoundACurvedSurfaceOnAnyNumberOfThreads) {
  const auto points = test::Shapes{0.02f}.tube({}, {0, 0, 1.5f}, 0.8f).points;
  const auto normals = estimate_normals(points, 5000);
  const auto outwards = [&](size_t i) { return glm::dot(normals[i], Vec3(points[i].x, points[i].y, 0) / 0.8f); };
  for (size_t i = 0; i < points.size(); ++i) ASSERT_GT(outwards(i) * outwards(0), 0.98f) << i;
  with_worker_count(1, [&] { EXPECT_TRUE(estimate_normals(points, 5000) == normals); });
}

TEST(Normals, DegenerateCloudsPointUp) {
  EXPECT_TRUE(estimate_normals({}, 100).empty());
  for (const std::vector<Vec3>& points : {std::vector<Vec3>(1), std::vector(50, Vec3(7)), std::vector(3, Vec3(kNan))}) {
    EXPECT_TRUE(estimate_normals(points, 100) == std::vector(points.size(), Vec3(0, 0, 1)));
  }
}

TEST(Normals, PointsThatAreNotFiniteDisturbNoOthers) {
  auto points = test::Shapes{0.02f}.sheet({}, {0, 2, 0}, {0, 0, 2}).points;
  points.insert(points.begin(), {{kInfinity, 0, 0}, {0, kNan, 0}});
  const auto normals = estimate_normals(points, 5000);
  EXPECT_EQ(normals[0], Vec3(0, 0, 1));
  EXPECT_EQ(normals[1], Vec3(0, 0, 1));
  for (size_t i = 2; i < points.size(); ++i) ASSERT_GT(std::abs(normals[i].x), 0.999f);
}

TEST(Normals, LocalFitTakesTheFirstNeighboursNotTheNearest) {
  // A wide level sheet comes first in the cell, then a tight upright one around the centre.
  auto points = test::Shapes{0.1f}.level({0, 0, 0}, {0.6f, 0.4f}).points;
  for (int i = 0; i < 9; ++i) points.push_back({0.3f, 0.2f + 0.01f * (i % 3), 0.01f * (i / 3)});
  const VoxelGrid grid = voxel_point_lists(points, 1);
  const LocalFit fit = local_normal(grid, {points[24], 24}, 1, 24);
  EXPECT_NEAR(std::abs(fit.normal.z), 1, 1e-6);
  EXPECT_EQ(fit.curvature, 0);
  EXPECT_EQ(local_normal(grid, {points[24], 24}, 1, 2).curvature, 1);
}

}  // namespace
}  // namespace qeb
