#include "core/classify/tiled.h"

#include "core/labelled_cloud.h"
#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

std::vector<PackedPoint> packed(Positions positions) {
  return parallel_map(positions.size(), [&](size_t i) { return PackedPoint{positions[i], 0}; });
}

TEST(Tiles, KeepBothPointsAndAreaWithinBounds) {
  EXPECT_EQ(plan_tiles({{}, {100, 100, 0}}, 30'000'000, 1'500'000, {}).counts, IVec2(2, 2));
  EXPECT_EQ(plan_tiles({{}, {1000, 1000, 0}}, 5'000'000, 1'500'000, {}).counts, IVec2(5, 6));
}

TEST(Tiles, SettingsAreClampedAndNeverNan) {
  const test::ScopedEnv points("QEB_TILE_PTS", "100"), halo("QEB_TILE_HALO", "NaN"), voxel("QEB_TILE_VOXEL", "10");
  EXPECT_EQ(tile_settings().points_per_tile, 250'000u);
  EXPECT_EQ(tile_settings().halo, 4);
  EXPECT_EQ(tile_settings().voxel, 5);
}

TEST(Tiles, EveryFinitePointHasOneCoreWhateverTheBounds) {
  auto points = packed(test::Shapes{0.1f}.level({}, {7, 5}).points);
  const Bounds tight = bounds_of(points);
  points.insert(points.end(), {{{1e6f, 1e6f, 0}}, {{kNan, 0, 0}}});
  for (const Bounds& bounds : {tight, bounds_of(points), Bounds{}, Bounds{Vec3(-3e38f), Vec3(3e38f)}}) {
    std::vector<int> cores(points.size());
    Progress progress;
    for_each_tile(points, bounds, UpAxis::Z, 1'500'000, {.points_per_tile = 400, .halo = 0.5f}, progress,
                  [&](const TilePoints& tile) {
                    for (size_t k = 0; k < tile.core_count; ++k) ++cores[tile.indices[k]];
                  });
    EXPECT_EQ(std::ranges::count(cores, 1), std::ssize(points) - 1);
    EXPECT_EQ(cores.back(), 0);
  }
}

TEST(Tiled, SegmentsAreStitchedAcrossBorders) {
  const auto points = packed(test::Shapes{0.03f}.level({}, {6, 4}).level({0, 0, 2}, {6, 4}).points);
  const TileSettings settings{.points_per_tile = 15'000, .halo = 0.5f};
  Progress progress{.total = 1000};
  const Segmentation planes = segment_tiled(points, bounds_of(points), {}, settings, progress).value();
  EXPECT_EQ(planes.count, 2u);
  EXPECT_EQ(planes.largest_share, 0.5f);
  EXPECT_EQ(progress.done, 1000u);
  EXPECT_EQ(segment_tiled({}, {}, {}, settings, progress)->count, 1u);

  progress.cancel = true;
  EXPECT_FALSE(segment_tiled(points, bounds_of(points), {}, settings, progress));
  EXPECT_FALSE(
      classify_tiled(points, bounds_of(points), planes.labels, {}, ClassModel::Indoor, UpAxis::Z, settings, progress));
}

TEST(Tiled, ClassesAgreeWithAWholeRun) {
  const test::LabelledCloud corridor(generate_demo_cloud(DemoScene::PowerlineCorridor), {-15, -20}, {15, 20});
  const Bounds bounds = bounds_of(corridor.points);
  const TileSettings settings{.points_per_tile = 40'000};
  Progress progress;
  const Segmentation stitched = segment_tiled(corridor.points, bounds, {}, settings, progress).value();
  for (const ClassModel model : {ClassModel::PowerlineDev, ClassModel::OutdoorLidar}) {
    const Classes whole = corridor.classify(model, corridor.segment());
    const Classes tiled =
        classify_tiled(corridor.points, bounds, stitched.labels, {}, model, UpAxis::Z, settings, progress).value();
    size_t agreed = 0;
    for (size_t i = 0; i < whole.size(); ++i) agreed += whole[i] == tiled[i];
    EXPECT_GE(agreed, 0.95 * whole.size()) << model_info(model).key;
  }
}

// The plan that is cut into tiles is that of the display frame, so that a copy stored with another axis up is tiled and
// classified as the scene itself.
TEST(Tiled, TheTilesCutThePlanOfTheUpAxis) {
  const test::LabelledCloud room(generate_demo_cloud(DemoScene::IndoorRoom));
  const TileSettings settings{.points_per_tile = room.points.size() / 3, .halo = 0.5f};
  Progress progress;
  const auto tiled = [&](Points points, UpAxis up) {
    return classify_tiled(points, bounds_of(points), {}, {}, ClassModel::Indoor, up, settings, progress).value();
  };
  const Classes upright = tiled(room.points, UpAxis::Z);
  for (const UpAxis up : {UpAxis::Y, UpAxis::X, UpAxis::NegativeZ}) {
    std::vector<PackedPoint> stored = room.points;
    for (PackedPoint& point : stored) point.pos = to_data(up, point.pos);
    EXPECT_EQ(tiled(stored, up), upright) << "up axis " << static_cast<int>(up);
  }
}

}  // namespace
}  // namespace qeb
