#include "core/streetscape/streets.h"

#include <gmock/gmock.h>

#include "core/labelled_cloud.h"
#include "core/shapes.h"
#include "core/streetscape/passes.h"
#include "core/streetscape/rep_features.h"
#include "core/streetscape/terrain.h"
#include "support/support.h"

namespace qeb {
namespace {

using namespace street_class;
using testing::ElementsAre;

TEST(Streets, FindsTheFurnitureOfABlockOfTheDemo) {
  const test::LabelledCloud block(generate_demo_cloud(DemoScene::Streetscape), {-51, -10}, {-33, 10});
  const Classes classes = block.classify(ClassModel::StreetscapeDev);
  EXPECT_GE(block.found(classes, {demo_class::Pavement}, {Others}), 0.95);
  EXPECT_GE(block.found(classes, {demo_class::Building}, {Buildings}), 0.8);
  EXPECT_GE(block.found(classes, {demo_class::Vegetation}, {Trees}), 0.8);
  EXPECT_GE(block.found(classes, {demo_class::Car}, {Cars}), 0.6);
  EXPECT_GE(block.found(classes, {demo_class::Pole}, {Poles}), 0.6);
  EXPECT_GE(block.found(classes, {demo_class::Wire}, {Wires}), 0.6);
  EXPECT_GE(block.found(classes, {demo_class::Sign}, {TrafficSigns}), 0.6);
}

TEST(Streets, TheTerrainRunsOnUnderARoof) {
  auto points = test::Shapes{1}.level({}, {22, 22}).points;
  for (Vec3& point : points) point.z = max_component(glm::abs(point - Vec3(11, 11, 0))) < 3 ? 8 : 5;
  EXPECT_EQ(ground_height_at(street_terrain(points, kZUp, {}), {11, 11, 0}), 5);
  EXPECT_EQ(ground_height_at(street_terrain(points, kZUp, {.slope = 0.5f}), {11, 11, 0}), 6);
  points.push_back({9000, 9000, 0});
  EXPECT_FALSE(street_terrain(points, kZUp, {}).interpolate);
}

TEST(Streets, IntensitiesAreAggregatedAndRanked) {
  const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  const std::vector<float> intensities = {100, kNan, 500, 20, 20, -5};
  const RepGrid reps = build_rep_grid(points, 0.1f, 10);
  const RepIntensities p75 = aggregate_intensity(points, intensities, reps, IntensityMode::Percentile75);
  EXPECT_THAT(p75.raw, ElementsAre(500, 20, 20, -5));
  EXPECT_THAT(p75.rank, ElementsAre(0.75, 0.25, 0.25, 0));
  EXPECT_EQ(p75.scale, 4095);
  EXPECT_THAT(aggregate_intensity(points, intensities, reps, IntensityMode::Maximum).raw, ElementsAre(500, 20, 20, 0));
  EXPECT_THAT(aggregate_intensity(points, intensities, reps, IntensityMode::Mean).raw, ElementsAre(300, 20, 20, -5));
  EXPECT_FALSE(aggregate_intensity(points, std::vector<float>(6), reps, IntensityMode::Mean).usable);
}

TEST(Streets, ColumnAndExtentFeaturesHoldFarFromTheOrigin) {
  const Vec3 far(2000, 2000, 0);
  test::Shapes shapes{0.125f};
  shapes.points = {far + Vec3(0, 30, 0.5f), far + Vec3(0, 30, 0), far + Vec3(0, 30, 2), far};
  shapes.line(far - Vec3(4, 4, 0), {8, 8, 0});
  const auto features = street_rep_features_all(street_ground_and_features(shapes.points, {}, kZUp, {.voxel = 0.05f}));
  EXPECT_EQ(features[0].column_position, 0.25f);
  EXPECT_EQ(features[0].headroom, 1.5f);
  EXPECT_FLOAT_EQ(features[0].under_log_count, std::log(2.0f));
  EXPECT_EQ(features[0].near_intensity_p90, 0.5f);
  EXPECT_NEAR(features[3].extent_major, 2.404, 0.005) << "16 neighbours each way, 0.1243 m apart";
  EXPECT_NEAR(features[3].extent_minor, 0, 0.01);
}

TEST(Streets, SignsAndWiresHoldTheirOwnInAVote) {
  const std::tuple<uint8_t, uint8_t, uint32_t, uint8_t> cases[] = {
      {Cars, Trees, 2, Trees},         {Trees, Cars, 2, Trees},  {TrafficSigns, Poles, 7, TrafficSigns},
      {TrafficSigns, Poles, 9, Poles}, {Wires, Trees, 4, Wires}, {Wires, Trees, 5, Trees}};
  for (const auto& [own, rival, rivals, expected] : cases) {
    Votes votes;
    votes.add(own, 2);
    votes.add(rival, rivals);
    EXPECT_EQ(street_vote(own, votes), expected) << int{own} << " against " << rivals;
  }
}

TEST(Streets, SignsAreRecoveredAndFilteredByShape) {
  test::Shapes shapes{0.15f};
  const size_t plate_size = shapes.sheet({0, 0, 2}, {0.6f, 0, 0}, {0, 0, 0.6f}).points.size();
  shapes.sheet({5, 0, 2}, {5, 0, 0}, {0, 0, 0.6f});
  StreetModel model{.reps = {.reps = shapes.points, .cell = 0.1f}};
  model.features.resize(shapes.points.size(), {.height_above_ground = 2});
  Classes plate_only(shapes.points.size(), Others);
  std::fill_n(plate_only.begin(), plate_size, TrafficSigns);

  Classes classes(shapes.points.size(), Others);
  std::vector<float> scores(classes.size(), 0.55f);
  sign_recovery(model, classes, scores, 0.35f);
  EXPECT_EQ(classes.front(), Others);
  scores.front() = scores.back() = 0.6f;
  sign_recovery(model, classes, scores, 0.35f);
  EXPECT_EQ(classes, plate_only);

  std::ranges::fill(classes, TrafficSigns);
  sign_filter(model, classes, {});
  EXPECT_EQ(classes, plate_only);
  sign_filter(model, classes, {.heights = {3, 8}});
  EXPECT_EQ(classes.front(), Others);
}

TEST(Streets, SettingsAreClampedAndSwitchesMindTheirCase) {
  const test::ScopedEnv window("QEB_ST_DTM_WIN", "0"), voxel("QEB_ST_VOXEL", "nan"),
      vote("QEB_ST_POSTPROCESS", "FALSE"), filter("QEB_ST_SIGN_FILTER", "true"), mode("QEB_ST_INT_AGG", "MAX"),
      threshold("QEB_ST_SIGN_THRESH", "2");
  const StreetSettings settings = street_settings();
  EXPECT_EQ(settings.terrain.window, 1u);
  EXPECT_EQ(settings.voxel, 0.1f);
  EXPECT_TRUE(settings.postprocess && settings.sign_filter);
  EXPECT_EQ(settings.intensity_mode, IntensityMode::Mean);
  EXPECT_EQ(street_sign_threshold(), 1);
}

TEST(Streets, AnIntensityModeThatIsNotTextKeepsTheDefault) {
  const std::pair<std::optional<std::string>, IntensityMode> cases[] = {
      {std::nullopt, IntensityMode::Percentile75},
      {"p75", IntensityMode::Percentile75},
      {"\xff\xfe", IntensityMode::Percentile75},
      {"max", IntensityMode::Maximum},
      {"", IntensityMode::Mean},
      {"p75 ", IntensityMode::Mean},
  };
  for (const auto& [value, mode] : cases) {
    const test::ScopedEnv aggregate("QEB_ST_INT_AGG", value);
    EXPECT_EQ(street_settings().intensity_mode, mode) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace qeb
