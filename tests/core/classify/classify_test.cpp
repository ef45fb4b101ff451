#include "core/classify/classify.h"

#include <gmock/gmock.h>

#include "base/xorshift.h"
#include "core/class_share.h"
#include "core/classify/aerial.h"
#include "core/classify/segment_rules.h"
#include "core/classify/up_axis.h"
#include "core/labelled_cloud.h"
#include "core/scanned_interior.h"
#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

std::optional<Classes> classify(Positions points, ClassModel model, Progress& progress) {
  const Segmentation segments = segment_with_retry(points, {}, kCoarseSegParams);
  return classify_points(points, std::vector<Vec3>(points.size()), segments.labels, segments.count, {}, model,
                         UpAxis::Z, progress);
}

TEST(Classify, TheIndoorModelFindsTheShellOfTheDemoRoom) {
  using namespace indoor_class;
  const test::LabelledCloud room(generate_demo_cloud(DemoScene::IndoorRoom));
  const Classes classes = room.classify(ClassModel::Indoor);
  EXPECT_GE(room.found(classes, {Floor}, {Floor}), 0.98);
  EXPECT_GE(room.found(classes, {Ceiling}, {Ceiling}), 0.98);
  EXPECT_GE(room.found(classes, {Wall}, {Wall}), 0.93);
}

// Scanned from one station, the far floor and walls are sparse rings and profiles, not the dense surfaces of the demo
// room; the indoor model still finds them, and calls hardly any of them a table.
TEST(Classify, TheIndoorModelFindsTheShellOfAScannedRoom) {
  using namespace indoor_class;
  using test::Surface;
  const std::pair<const char*, test::Scan> scans[] = {{"hall", test::scanned_hall()},
                                                      {"L-shaped room", test::scanned_l_room()}};
  for (const auto& [room, scan] : scans) {
    SCOPED_TRACE(room);
    const Classes classes = classify_indoor(scan.points, std::vector<Vec3>(scan.points.size()), kZUp);
    EXPECT_GE(scan.share(classes, Surface::Floor, {Floor}), 0.9);
    EXPECT_GE(scan.share(classes, Surface::Ceiling, {Ceiling}), 0.9);
    EXPECT_GE(scan.share(classes, Surface::Wall, {Wall}), 0.9);
    double tables = 0;
    double shell = 0;
    for (const Surface surface : {Surface::Floor, Surface::Ceiling, Surface::Wall}) {
      const auto points = static_cast<double>(std::ranges::count(scan.surfaces, surface));
      tables += points * scan.share(classes, surface, {Table});
      shell += points;
    }
    EXPECT_LE(tables / shell, 0.05) << "of the floor, ceiling and walls called Table";
  }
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

// A scene stored with another axis up, and classified with that Up axis, is the scene itself to the models that take
// the scene's up.
TEST(Classify, ACopyStoredWithAnotherAxisUpGetsTheClassesOfTheScene) {
  using enum UpAxis;
  const std::tuple<DemoScene, ClassModel, Vec2, Vec2, std::vector<UpAxis>> cases[] = {
      {DemoScene::IndoorRoom, ClassModel::Indoor, Vec2(-kInfinity), Vec2(kInfinity), {Y, NegativeY, X, NegativeZ}},
      {DemoScene::TerrainCity, ClassModel::OutdoorLidar, {-120, 0}, {0, 80}, {Y, NegativeZ}},
      {DemoScene::Streetscape, ClassModel::StreetscapeDev, {-51, -10}, {-33, 10}, {NegativeY, X}},
  };
  for (const auto& [scene, model, low, high, axes] : cases) {
    const test::LabelledCloud upright(generate_demo_cloud(scene), low, high);
    const Classes classes = upright.classify(model);
    for (const UpAxis up : axes) {
      test::LabelledCloud stored = upright;
      for (PackedPoint& point : stored.points) point.pos = to_data(up, point.pos);
      const Classes got = stored.classify(model, {}, up);
      ASSERT_EQ(got.size(), classes.size());
      size_t differ = 0;
      for (size_t i = 0; i < got.size(); ++i) differ += got[i] != classes[i];
      EXPECT_EQ(differ, 0u) << model_info(model).key << " with up axis " << static_cast<int>(up);
    }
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
    const auto classified = [&](ClassModel model, UpAxis given) {
      return classify_points(points, colours, labels, 3, {}, model, given, progress).value();
    };
    const Classes legacy = classified(ClassModel::Powerline, UpAxis::Z);
    EXPECT_EQ(legacy.front(), powerline_class::Ground);
    EXPECT_EQ(legacy.back(), powerline_class::Other);
    // The scene's Up axis is no business of theirs.
    for (const ClassModel model : {ClassModel::Powerline, ClassModel::PowerlineDev}) {
      EXPECT_EQ(classified(model, UpAxis::X), classified(model, UpAxis::Z));
    }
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
  EXPECT_NEAR(features[2].verticality_wide, 1, 1e-5);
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

// A representative 0.3 m up beside some of four points on the ground 0.25 m around it, all within the vote radius of
// the default grid; the forest calls it a building and them ground. Its own label has two votes, so it keeps a tie.
TEST(Aerial, TheSmoothingHandsALabelToTheNeighboursThatOutvoteItTwice) {
  using namespace outdoor_class;
  const ForestTree by_height = {{16, 0.15f, 1, 2}, {.distribution = {1, 0, 0, 0}}, {.distribution = {0, 0, 1, 0}}};
  const RandomForest forest{{0, 1, 2, 3}, {by_height}};
  const std::vector<Vec3> ring = {{0.25f, 0, 0}, {-0.25f, 0, 0}, {0, 0.25f, 0}, {0, -0.25f, 0}};
  const std::tuple<size_t, const char*, uint8_t> cases[] = {
      {4, "1", Ground}, {2, "1", Building}, {4, "0", Building}, {3, "1", Ground}};
  for (const auto& [neighbours, postprocess, expected] : cases) {
    SCOPED_TRACE(fmt::format("{} neighbours, smoothing {}", neighbours, postprocess));
    const test::ScopedEnv smoothing("QEB_PL_POSTPROCESS", postprocess);
    std::vector<Vec3> points = {{0, 0, 0.3f}};
    points.insert(points.end(), ring.begin(), ring.begin() + static_cast<ptrdiff_t>(neighbours));
    const Classes classes = classify_aerial(points, kZUp, &forest);
    EXPECT_EQ(classes.front(), expected);
    EXPECT_EQ(std::ranges::count(classes, Ground), static_cast<ptrdiff_t>(neighbours) + (expected == Ground));
  }
}

TEST(RandomForest, TreesWeighAlikeAndTheThresholdGoesLeft) {
  const ForestTree stump = {{0, 1, 1, 2}, {.distribution = {1, 0}}, {.distribution = {0, 1}}};
  const RandomForest forest{{7, 9}, {stump, {{.distribution = {10, 90}}}}};
  EXPECT_EQ(rf_predict(forest, std::array{1.0f}), 7u);
  EXPECT_EQ(rf_predict(forest, std::array{1.1f}), 9u);
  EXPECT_EQ(rf_predict(forest, std::array{kNan}), 9u) << "a value that is no number is not up to the threshold";
  const RandomForest even{{7, 9}, {{{.distribution = {3, 3}}}}};
  EXPECT_EQ(rf_predict(even, std::array{0.0f}), 7u) << "the first label wins a tie";
}

TEST(RandomForest, ReadsItsTextAndRefusesTreesThatDoNotFit) {
  const RandomForest forest =
      test::must(read_forest("# a stump\nlabels 7 9\ntree 3\nsplit 1 0.5 1 2\nleaf 1 0\n"
                             "leaf 0 1\n\ntree 1\nleaf 0.25 0.75\n",
                             2));
  EXPECT_EQ(forest.labels, std::vector<uint32_t>({7, 9}));
  ASSERT_EQ(forest.trees.size(), 2u);
  EXPECT_EQ(forest.trees[0][0].feature, 1);
  EXPECT_EQ(forest.trees[0][0].threshold, 0.5f);
  EXPECT_EQ(forest.trees[1][0].distribution, std::vector<double>({0.25, 0.75}));
  EXPECT_EQ(rf_predict(forest, std::array{0.0f, 0.5f}), 7u);

  const std::pair<std::string_view, std::string_view> refused[] = {
      {"", "the labels come first"},
      {"labels 0 1\n", "the forest has no trees"},
      {"labels 0 x\ntree 1\nleaf 1 0\n", "line 1 of the forest: x is not a label"},
      {"labels 0 1\ntree 0\n", "a tree and its node count were expected"},
      {"labels 0 1\ntree 2\nleaf 1 0\n", "the forest ends inside a tree"},
      {"labels 0 1\ntree 1\nleaf 1\n", "a leaf of 2 weights"},
      {"labels 0 1\ntree 1\nleaf 1 -1\n", "a weight is a number of at least 0"},
      {"labels 0 1\ntree 3\nsplit 2 0 1 2\nleaf 1 0\nleaf 0 1\n", "a split tests one of 2 values"},
      {"labels 0 1\ntree 3\nsplit 0 nan 1 2\nleaf 1 0\nleaf 0 1\n", "a threshold is a finite number"},
      {"labels 0 1\ntree 3\nsplit 0 0 0 2\nleaf 1 0\nleaf 0 1\n", "the children of node 0 are not in its tree"},
      {"labels 0 1\ntree 3\nleaf 1 0\nsplit 0 0 1 2\nleaf 0 1\n", "the children of node 1 are not in its tree"},
      {"labels 0 1\ntree 2\nsplit 0 0 1 3\nleaf 1 0\n", "the children of node 0 are not in its tree"},
  };
  for (const auto& [text, reason] : refused) {
    SCOPED_TRACE(text);
    const auto read = read_forest(text, 2);
    ASSERT_FALSE(read);
    EXPECT_THAT(read.error().chain(), testing::HasSubstr(reason));
  }
}

// Points and the coarse labels that the aerial model should give them.
struct AerialScene {
  static constexpr uint8_t kNotJudged = 255;
  std::vector<Vec3> points;
  std::vector<uint8_t> truth;

  void add(Vec3 p, uint8_t label) {
    points.push_back(p);
    truth.push_back(label);
  }

  // The share of the points of a true label that got one of the wanted classes.
  double found(const Classes& classes, uint8_t label, std::initializer_list<uint8_t> wanted) const {
    return test::share_given(truth, [&](uint8_t true_label) { return true_label == label; }, classes, wanted);
  }
};

// A flat patch of ground, a box building of a given height, and a crown of leaves on a trunk, sampled about as densely
// as an aerial survey samples them unless told otherwise, with the ground left out under the building.
struct AerialFixture : AerialScene {
  static constexpr float kSpacing = 0.3f;

  explicit AerialFixture(float building_height = 6, float spacing = kSpacing) {
    test::Shapes ground{spacing};
    ground.level({0, 0, 0}, {40, 40});
    for (const Vec3 p : ground.points) {
      if (!in_building(p)) add(p, aerial_label::Ground);
    }
    test::Shapes building{spacing};
    building.level({kBuildingLow, kBuildingLow, building_height}, Vec2(kBuildingSize));
    const Vec3 x(kBuildingSize, 0, 0), y(0, kBuildingSize, 0), z(0, 0, building_height), low(kBuildingLow);
    building.sheet({low.x, low.y, 0}, x, z).sheet({low.x, low.y + kBuildingSize, 0}, x, z);
    building.sheet({low.x, low.y, 0}, y, z).sheet({low.x + kBuildingSize, low.y, 0}, y, z);
    for (const Vec3 p : building.points) add(p, aerial_label::Building);
    uint64_t draw = 24;
    const auto uniform = [&] { return static_cast<float>(xorshift64(draw) >> 40) * 0x1p-24f; };
    for (int i = 0; i < 3000; ++i) {
      const Vec3 offset = Vec3(uniform(), uniform(), uniform()) * 2.0f - 1.0f;
      if (glm::length(offset) <= 1) add(kCrown + kCrownRadius * offset, aerial_label::Vegetation);
    }
    for (int i = 0; i < 60; ++i) add({kCrown.x, kCrown.y, i * 0.05f}, aerial_label::Vegetation);
  }

 private:
  static constexpr float kBuildingLow = 8.5f;
  static constexpr float kBuildingSize = 7;
  static constexpr Vec3 kCrown{28, 28, 6};
  static constexpr float kCrownRadius = 2.5f;

  static bool in_building(Vec3 p) {
    return p.x > kBuildingLow && p.x < kBuildingLow + kBuildingSize && p.y > kBuildingLow &&
           p.y < kBuildingLow + kBuildingSize;
  }
};

TEST(AerialForest, HasTheShapeOfTheModelAndTellsGroundBuildingAndTree) {
  using namespace outdoor_class;
  const RandomForest& forest = aerial_forest();
  EXPECT_EQ(forest.labels, std::vector<uint32_t>({aerial_label::Ground, aerial_label::Vegetation,
                                                  aerial_label::Building, aerial_label::Other}));
  ASSERT_FALSE(forest.trees.empty());
  for (const ForestTree& tree : forest.trees) {
    ASSERT_FALSE(tree.empty());
    for (size_t node = 0; node < tree.size(); ++node) {
      const ForestNode& n = tree[node];
      if (n.feature < 0) {
        EXPECT_EQ(n.distribution.size(), forest.labels.size());
      } else {
        EXPECT_LT(n.feature, static_cast<int32_t>(kAerialValueCount));
        EXPECT_GT(n.left, static_cast<int32_t>(node));
        EXPECT_GT(n.right, static_cast<int32_t>(node));
        EXPECT_LT(std::max(n.left, n.right), static_cast<int32_t>(tree.size()));
      }
    }
  }

  const AerialFixture scene;
  const Classes classes = classify_aerial(scene.points, kZUp, &forest);
  EXPECT_GE(scene.found(classes, aerial_label::Ground, {Ground}), 0.95);
  EXPECT_GE(scene.found(classes, aerial_label::Building, {Building}), 0.8);
  EXPECT_GE(scene.found(classes, aerial_label::Vegetation, {LowVeg, MediumVeg, HighVeg}), 0.8);
}

// The surveys that the forest is fitted on hold trees taller than any of their roofs; a tower is a building all the
// same, however densely it is sampled.
TEST(AerialForest, CallsATowerABuilding) {
  for (const float spacing : {AerialFixture::kSpacing, 0.6f, 1.0f}) {
    for (const float height : {20.0f, 30.0f, 45.0f}) {
      const AerialFixture scene(height, spacing);
      const Classes classes = classify_aerial(scene.points, kZUp, &aerial_forest());
      EXPECT_GE(scene.found(classes, aerial_label::Building, {outdoor_class::Building}), 0.75)
          << fmt::format("{} m, sampled every {} m", height, spacing);
    }
  }
}

// Surveys lie on hills as well as on plains: a smooth hillside of up to 22° is ground whichever way it falls, sampled
// as densely as a town survey, or at random as sparsely as a thinned one, one point to the square metre of plan.
TEST(AerialForest, CallsAHillsideGround) {
  uint64_t draw = 13;
  const auto uniform = [&] { return static_cast<float>(xorshift64(draw) >> 40) * 0x1p-24f; };
  for (const bool sparse : {false, true}) {
    const float side = sparse ? 60 : 40;
    for (const float slope : {0.1f, 0.25f, 0.4f}) {
      for (const float bearing : {0.0f, 0.8f, 2.0f}) {
        const Vec3 fall(std::cos(bearing) * slope, std::sin(bearing) * slope, 0);
        std::vector<Vec3> hill;
        if (sparse) {
          for (int i = 0; i < static_cast<int>(side * side); ++i) {
            const Vec2 place = side * Vec2(uniform(), uniform());
            hill.push_back({place, glm::dot(Vec2(fall), place)});
          }
        } else {
          hill = test::Shapes{AerialFixture::kSpacing}
                     .sheet({0, 0, 0}, {side, 0, side * fall.x}, {0, side, side * fall.y})
                     .points;
        }
        const Classes classes = classify_aerial(hill, kZUp, &aerial_forest());
        const auto ground = std::ranges::count(classes, outdoor_class::Ground);
        EXPECT_GE(static_cast<double>(ground) / classes.size(), 0.95)
            << "slope " << slope << ", bearing " << bearing << (sparse ? ", sparse" : "");
      }
    }
  }
}

// A flat roof of 30 × 30 m, 8 m above the middle of ground that rises at some angle along a bearing off both plan
// axes, sampled as densely as a town survey, with its walls a third as densely and no ground under it. A roof wider
// than the ground's cells is not ground, on a plain or on a hillside.
TEST(AerialForest, CallsAWideRoofABuildingOnAPlainAndOnAHillside) {
  using namespace outdoor_class;
  constexpr float kHalfSide = 40, kHalfRoof = 15, kRoof = 8;
  for (const float degrees : {0.0f, 15.0f}) {
    const Vec2 rise = std::tan(glm::radians(degrees)) * Vec2(std::cos(0.5f), std::sin(0.5f));
    const auto ground_at = [&](Vec2 place) { return glm::dot(rise, place); };
    AerialScene scene;
    test::Shapes ground{AerialFixture::kSpacing};
    for (const Vec3 p : ground.level({-kHalfSide, -kHalfSide, 0}, Vec2(2 * kHalfSide)).points) {
      if (std::max(std::abs(p.x), std::abs(p.y)) >= kHalfRoof)
        scene.add({p.x, p.y, ground_at(p)}, aerial_label::Ground);
    }
    test::Shapes roof{AerialFixture::kSpacing};
    for (const Vec3 p : roof.level({-kHalfRoof, -kHalfRoof, kRoof}, Vec2(2 * kHalfRoof)).points) {
      scene.add(p, aerial_label::Building);
    }
    const float wall_spacing = 3 * AerialFixture::kSpacing;
    for (float along = -kHalfRoof; along < kHalfRoof; along += wall_spacing) {
      for (const Vec2 foot :
           {Vec2(along, -kHalfRoof), Vec2(along, kHalfRoof), Vec2(-kHalfRoof, along), Vec2(kHalfRoof, along)}) {
        for (float z = ground_at(foot); z < kRoof; z += wall_spacing) scene.add({foot, z}, AerialScene::kNotJudged);
      }
    }
    const Classes classes = classify_aerial(scene.points, kZUp, &aerial_forest());
    EXPECT_GE(scene.found(classes, aerial_label::Building, {Building}), 0.8) << degrees << "°";
    EXPECT_GE(scene.found(classes, aerial_label::Ground, {Ground}), 0.95) << degrees << "°";
  }
}

// A wood of round crowns on level ground, sampled as a sparse survey samples it: one return for each square metre of
// plan, which goes through a crown to the ground one time in twenty. Its crowns are vegetation, not roofs or ground.
TEST(AerialForest, CallsASparselySampledWoodVegetation) {
  using namespace outdoor_class;
  constexpr float kSide = 60, kRadius = 4.5f;
  uint64_t draw = 7;
  const auto uniform = [&] { return static_cast<float>(xorshift64(draw) >> 40) * 0x1p-24f; };
  AerialScene scene;
  for (int i = 0; i < static_cast<int>(kSide * kSide); ++i) {
    const Vec2 place = kSide * Vec2(uniform(), uniform());
    // Crowns stand every 7 m from 12 m in, their middles 9 to 11 m up.
    const Vec2 crown = 12.0f + 7.0f * glm::round((place - 12.0f) / 7.0f);
    const float off = glm::distance(place, crown);
    const bool in_wood = glm::all(glm::lessThanEqual(crown, Vec2(kSide - 12)));
    if (!in_wood || off > kRadius || uniform() < 0.05f) {
      scene.add({place, 0}, aerial_label::Ground);
      continue;
    }
    const float top = 9 + std::fmod(crown.x + crown.y, 3.0f) + std::sqrt(kRadius * kRadius - off * off) / 2;
    scene.add({place, top - kRadius * uniform() * uniform()}, aerial_label::Vegetation);
  }
  const Classes classes = classify_aerial(scene.points, kZUp, &aerial_forest());
  EXPECT_GE(scene.found(classes, aerial_label::Vegetation, {LowVeg, MediumVeg, HighVeg}), 0.8);
  EXPECT_GE(scene.found(classes, aerial_label::Ground, {Ground}), 0.95);
}

}  // namespace
}  // namespace qeb
