#include "core/meshing/reconstruct.h"

#include "base/parallel.h"
#include "core/meshing/repair.h"
#include "core/meshing/surface_nets.h"
#include "core/segment/normals.h"
#include "core/shapes.h"
#include "support/meshes.h"
#include "support/support.h"

namespace qeb {
namespace {

constexpr double kUnitBallVolume = 4 * kPi / 3;

std::vector<Vec3> unit_sphere(size_t count) {
  test::Random random;
  std::vector<Vec3> points(count);
  for (Vec3& point : points) point = glm::normalize(Vec3{random.normal(), random.normal(), random.normal()});
  return points;
}

void expect_unit_ball(const std::optional<MeshData>& mesh) {
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(test::topology_of(*mesh).watertight());
  EXPECT_EQ(2 * mesh->positions.size() - mesh->triangle_count(), 4u) << "not one piece without handles";
  EXPECT_NEAR(test::signed_volume(*mesh) / kUnitBallVolume, 1, 0.03);
}

TEST(Meshers, OrientedPointsOfASphereGiveABall) {
  const auto points = unit_sphere(4000);
  const auto colours =
      parallel_map(points.size(), [&](size_t i) { return Rgba8(points[i].z > 0 ? 255 : 0, 9, 9, 255); });
  const auto inward = parallel_map(points.size(), [&](size_t i) { return -points[i]; });
  const struct {
    const char* name;
    std::vector<Vec3> normals;
    float cell;
  } cases[] = {{"cells coarser than the points", points, 0.12f},
               {"cells finer than the points", points, 0.02f},
               {"inward normals", inward, 0.05f},
               {"estimated normals", estimate_normals(points, 400'000), 0.05f}};
  for (const auto& [name, normals, cell] : cases) {
    SCOPED_TRACE(name);
    const auto mesh = reconstruct_surface(points, normals, colours, cell, {1, 2, 3});
    expect_unit_ball(mesh);
    EXPECT_EQ(mesh.value().origin, DVec3(1, 2, 3));
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
      const Vec3 position = mesh->positions[i];
      ASSERT_GT(glm::dot(mesh->normals[i], position), 0.9f);
      ASSERT_TRUE(std::abs(position.z) < 0.3f || mesh->colors[i] == Rgba8(position.z > 0 ? 255 : 0, 9, 9, 255));
    }
  }
}

TEST(Meshers, CleanMesherClosesAHoledSphereAmongStrays) {
  auto points = unit_sphere(12'000);
  std::erase_if(points, [](Vec3 point) { return point.z < -0.92f; });
  points.insert(points.end(), {{kNan, 0, 0}, {1e6f, 0, 0}, {0, 3e38f, 0}, {0, 0, 2}});
  const auto fine = clean_mesh(points, {}, {}, {.detail_factor = 1.4f});
  const auto coarse = clean_mesh(points, {}, {}, {.detail_factor = 2.2f});
  expect_unit_ball(fine);
  expect_unit_ball(coarse);
  EXPECT_GT(fine.value().triangle_count(), 2 * coarse.value().triangle_count());
  EXPECT_GT(test::topology_of(clean_mesh(points, {}, {}, {.open_scan = true}).value()).border_edges, 0u);
  with_worker_count(1, [&] { EXPECT_TRUE(clean_mesh(points, {}, {}, {})->positions == fine->positions); });
}

TEST(Meshers, AWallInAGridPlaneIsFoundFromEitherSideUnlessCancelled) {
  const auto wall = test::Shapes().sheet({}, {4, 0, 0}, {0, 0, 3}).points;
  for (const float facing : {-1, 1}) {
    const std::vector<Vec3> normals(wall.size(), {0, facing, 0});
    EXPECT_NEAR(test::surface_area(reconstruct_surface(wall, normals, {}, 0.04f, {}).value()), 12, 1);
  }
  EXPECT_FALSE(reconstruct_surface(wall, {}, {}, 0.04f, {}, {.cancel = true}));
}

TEST(Meshers, AnOpenWallStaysSingleSidedUnlessClosed) {
  const auto wall = test::Shapes().sheet({0, 0.013f, 0}, {4, 0, 0}, {0, 0, 3}).points;
  const std::vector<Vec3> normals(wall.size(), {0, 1, 0});
  for (const auto& open :
       {clean_mesh(wall, {}, {}, {.open_scan = true}), reconstruct_surface(wall, normals, {}, 0.04f, {})}) {
    EXPECT_NEAR(test::surface_area(open.value()), 12, 1);
    for (size_t i = 0; i < open->positions.size(); ++i) {
      ASSERT_NEAR(open->positions[i].y, 0.013f, 1e-4);
      ASSERT_GT(glm::dot(open->normals[i], open->normals[0]), 0.99f);
    }
  }
  const MeshData closed = clean_mesh(wall, {}, {}, {}).value();
  EXPECT_TRUE(test::topology_of(closed).watertight());
  EXPECT_GT(test::signed_volume(closed), 0.1);
}

TEST(Meshers, DegenerateInputGivesNothing) {
  EXPECT_FALSE(clean_mesh({}, {}, {}, {}));
  EXPECT_FALSE(clean_mesh(unit_sphere(10), {}, {}, {}));
  EXPECT_FALSE(clean_mesh(std::vector<Vec3>(1000), {}, {}, {}));
  EXPECT_FALSE(clean_mesh(unit_sphere(1000), {}, {}, {.cell = kNan}));
  EXPECT_FALSE(mesh_splats({}, 3));
}

TEST(Meshers, SplatsGiveAChainOfCoarserBalls) {
  SplatSet splats{.positions = unit_sphere(20'000), .count = 20'000};
  splats.scales.assign(splats.count, Vec3(0.01f));
  splats.rotations.assign(splats.count, {0, 0, 0, 1});
  splats.opacities.assign(splats.count, 0.9f);
  splats.colors.assign(splats.count, Vec3(1));
  for (size_t haze = 0; haze < 3000; ++haze) {
    splats.positions[haze] *= 1.3f;
    splats.opacities[haze] = 0.05f;
  }
  splats.set_bounds(bounds_of(splats.positions));

  const auto chain = mesh_splats(splats, 3).value();
  ASSERT_EQ(chain.size(), 3u);
  for (const MeshData& level : chain) expect_unit_ball(level);
  EXPECT_GT(chain[0].triangle_count(), 12 * chain[2].triangle_count());
}

// Noise holds every pattern of corners, and the cells left out make borders that touch.
TEST(SurfaceNets, EvenNoiseBecomesAWatertightManifold) {
  constexpr int kSide = 20;
  test::Random random;
  std::vector<float> field(kSide * kSide * kSide);
  for (float& value : field) value = random.normal();
  std::vector<CrossedCell> cells;
  for (int i = 0; i < std::ssize(field); ++i) {
    CrossedCell cell{{i % kSide, i / kSide % kSide, i / kSide / kSide}};
    if (max_component(cell.key) == kSide - 1 || random.uniform() < 0.03f) continue;
    for (int c = 0; c < 8; ++c) cell.field[c] = field[i + (c & 1) + kSide * ((c >> 1 & 1) + kSide * (c >> 2))];
    cells.push_back(cell);
  }
  MeshData mesh = surface_nets(cells, 1);
  repair_mesh(mesh, Closure::Solid, 0.1f);
  EXPECT_GT(mesh.triangle_count(), 10'000u);
  EXPECT_TRUE(test::topology_of(mesh).watertight());
}

}  // namespace
}  // namespace qeb
