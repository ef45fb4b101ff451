#include "core/classify/classify.h"

#include "core/classify/aerial.h"
#include "core/classify/segment_rules.h"
#include "core/classify/up_axis.h"
#include "core/labelled_cloud.h"
#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

std::optional<Classes> classify(Positions points, ClassModel model, Progress& progress) {
  const Segmentation segments = segment_with_retry(points, {}, kCoarseSegParams);
  return classify_points(points, std::vector<Vec3>(points.size()), segments.labels, segments.count, {}, model,
                         progress);
}

TEST(Classify, TheIndoorModelFindsTheShellOfTheDemoRoom) {
  using namespace indoor_class;
  const test::LabelledCloud room(generate_demo_cloud(DemoScene::IndoorRoom));
  const Classes classes = room.classify(ClassModel::Indoor);
  EXPECT_GE(room.found(classes, {Floor}, {Floor}), 0.98);
  EXPECT_GE(room.found(classes, {Ceiling}, {Ceiling}), 0.98);
  EXPECT_GE(room.found(classes, {Wall}, {Wall}), 0.93);
}

TEST(Classify, TheAerialModelTellsTreesFromBuildingsInTheDemoCity) {
  using namespace outdoor_class;
  const test::LabelledCloud city(generate_demo_cloud(DemoScene::TerrainCity), {-120, 0}, {0, 80});
  const Classes classes = city.classify(ClassModel::OutdoorLidar);
  EXPECT_GE(city.found(classes, {demo_class::Ground}, {Ground}), 0.95);
  EXPECT_GE(city.found(classes, {demo_class::Vegetation}, {LowVeg, MediumVeg, HighVeg}), 0.85);
  EXPECT_GE(city.found(classes, {demo_class::Building}, {Building}), 0.75);
}

TEST(Classify, EveryModelCopesWithOddCloudsAndRepeatsOnOneThread) {
  const auto scene =
      test::Shapes{0.1f}.level({}, {8, 8}).tube({4, 4, 0}, {0, 0, 4}, 0.5f).line({0, 1, 5}, {8, 0, 0}).points;
  const auto with = [&](Vec3 extra) {
    auto points = scene;
    points.push_back(extra);
    return points;
  };
  const std::vector<Vec3> clouds[] = {
      {}, {Vec3(1)}, {Vec3(kNan)}, with({kNan, kInfinity, 0}), with({1e6f, 0, 0}), with({-3e38f, 3e38f, 3e38f})};
  for (const ClassModelInfo& info : kClassModels) {
    for (const auto& points : clouds) {
      SCOPED_TRACE(fmt::format("{} on cloud {}", info.key, &points - clouds));
      Progress progress{.total = 1000};
      const auto classes = classify(points, info.model, progress);
      ASSERT_EQ(classes.value().size(), points.size());
      EXPECT_TRUE(points.empty() || progress.done == 1000);
      with_worker_count(1, [&] { EXPECT_EQ(classify(points, info.model, progress), classes); });
    }
    Progress cancelled{.cancel = true};
    EXPECT_FALSE(classify(scene, info.model, cancelled));
  }
}

TEST(UpAxis, FollowsTheDominantFloorWhicheverWayTheSceneLies) {
  test::Shapes shapes{0.2f};
  std::vector<uint32_t> labels(shapes.level({}, {10, 10}).points.size(), 0);
  labels.resize(shapes.sheet({}, {6, 0, 0}, {0, 0, 3}).points.size(), 1);
  labels.resize(shapes.level({0, 0, 3}, {4, 4}).points.size(), 2);
  const std::vector<Vec3> colours(labels.size());
  for (const Vec3 up : {Vec3(0, 0, 1), {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}}) {
    const UpFrame frame = up_frame(up);
    auto points = shapes.points;
    for (Vec3& p : points) p = p.x * frame.axis1 + p.y * frame.axis2 + p.z * up;
    EXPECT_EQ(detect_up_axis(points, colours, labels, 3), up);

    Progress progress;
    const Classes legacy = classify_points(points, colours, labels, 3, {}, ClassModel::Powerline, progress).value();
    EXPECT_EQ(legacy.front(), powerline_class::Ground);
    EXPECT_EQ(legacy.back(), powerline_class::Other);
  }
  EXPECT_EQ(detect_up_axis({}, {}, {}, 0), Vec3(1, 0, 0));
}

TEST(IndoorRules, WallsGrowTwoStepsAndStraysAreClutter) {
  using namespace indoor_class;
  const auto piece = [](Vec3 low, Vec3 size, uint64_t count) {
    return SegmentFeatures{.count = count,
                           .flatness = 1,
                           .horizontality = size.z == 0 ? 1.0f : 0.0f,
                           .height_min = low.z,
                           .height_mean = low.z + size.z / 2,
                           .height_max = low.z + size.z,
                           .horizontal_extent = std::max(size.x, size.y),
                           .vertical_extent = size.z,
                           .frame_min = low,
                           .frame_max = low + size};
  };
  const std::vector features = {piece({0, 0, 0}, {8, 6, 0}, 9000),        piece({0, 0, 3}, {8, 6, 0}, 9000),
                                piece({0, 0, 0}, {0, 6, 3}, 5000),        piece({4, 3, 0.8f}, {1, 1, 0}, 100),
                                piece({0.1f, 1, 2}, {0.6f, 0, 0.3f}, 10), piece({0.8f, 1, 2}, {0.6f, 0, 0.3f}, 10),
                                piece({1.5f, 1, 2}, {0.6f, 0, 0.3f}, 10), piece({14, 0, 0}, {0, 6, 3}, 50)};
  EXPECT_EQ(indoor_rules(features), Classes({Floor, Ceiling, Wall, Table, Wall, Wall, Clutter, Clutter}));
}

TEST(GroundGrid, TakesTheUpperMedianOfLowestHeightsOrInterpolates) {
  const std::vector<Vec3> points = {{1, 1, 5}, {1, 1, 9}, {3, 1, 1}, {1, 3, 3}, {3, 3, 2}};
  GroundGrid ground = build_ground_grid(points, kZUp, 2);
  EXPECT_EQ(ground_height_at(ground, {1, 1, 0}), 3);
  EXPECT_EQ(height_above_ground(ground, {1, 1, 2}), 0);
  EXPECT_EQ(height_above_ground(ground, {1, 1, kNan}), 0);
  EXPECT_EQ(height_above_ground(ground, {50, 1, 2}), 2);
  ground.interpolate = true;
  EXPECT_EQ(ground_height_at(ground, {1, 1, 0}), 5);
  EXPECT_EQ(ground_height_at(ground, {1.5f, 1, 0}), 4);
  EXPECT_EQ(ground_height_at(ground, {0, 0, 0}), 5);
}

TEST(PointFeatures, DescribeAPoleAWallAndALonePoint) {
  test::Shapes shapes{0.15f};
  shapes.points = {{0, 0, 0.2f}, {20.1f, 0, 2}, {40, 1.5f, 1.5f}};
  shapes.line({20.1f, 0, 0}, {0, 0, 4}).sheet({40, 0, 0}, {0, 3, 0}, {0, 0, 3});
  const auto features = point_features(shapes.points, kZUp, 0.1f, build_ground_grid({}, kZUp, 2));
  EXPECT_EQ(features[0].linearity, 0);
  EXPECT_EQ(features[0].height_range, 0);
  EXPECT_FLOAT_EQ(features[0].density_coarse, std::log(2.0f));
  EXPECT_NEAR(features[1].linearity, 1, 1e-5);
  EXPECT_NEAR(features[1].direction_verticality, 1, 1e-5);
  EXPECT_NEAR(features[1].height_range, 0.7, 0.12);
  EXPECT_NEAR(features[2].planarity, 1, 0.05);
  EXPECT_NEAR(features[2].verticality, 1, 1e-5);
  EXPECT_NEAR(features[2].eigenentropy, std::log(2), 0.01);
}

TEST(Aerial, SplitsVegetationByHeightAndIsOtherWithoutAForest) {
  using namespace outdoor_class;
  const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}, {0, 0, 1.6f}, {kNan, 0, 0}};
  const auto always = [](uint32_t label) { return RandomForest{{label}, {{{.distribution = {1}}}}}; };
  const RandomForest vegetation = always(aerial_label::Vegetation);
  const RandomForest unknown = always(300);
  EXPECT_EQ(classify_aerial(points, kZUp, &vegetation), Classes({LowVeg, LowVeg, MediumVeg, HighVeg, Other}));
  EXPECT_EQ(classify_aerial(points, kZUp, &unknown), Classes(5, Other));
  EXPECT_EQ(classify_aerial(points, kZUp, nullptr), Classes(5, Other));
  const test::ScopedEnv medium("QEB_VEG_MED_MAX", "0.2");
  EXPECT_EQ(classify_aerial(points, kZUp, &vegetation), Classes({LowVeg, LowVeg, HighVeg, HighVeg, Other}));
}

TEST(RandomForest, TreesWeighAlikeAndTheThresholdGoesLeft) {
  const ForestTree stump = {{0, 1, 1, 2}, {.distribution = {1, 0}}, {.distribution = {0, 1}}};
  const RandomForest forest{{7, 9}, {stump, {{.distribution = {10, 90}}}}};
  EXPECT_EQ(rf_predict(forest, std::array{1.0f}), 7u);
  EXPECT_EQ(rf_predict(forest, std::array{1.1f}), 9u);
}

}  // namespace
}  // namespace qeb
