#include "core/powerline/corridor.h"

#include <set>

#include "core/labelled_cloud.h"
#include "core/powerline/cleanup.h"
#include "core/powerline/settings.h"
#include "core/powerline/summary.h"
#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

using namespace powerline_class;

TEST(Corridor, FindsGroundConductorsAndTreesInASpanOfTheDemo) {
  const test::LabelledCloud span(generate_demo_cloud(DemoScene::PowerlineCorridor), {-2, -20}, {58, 20});
  const Classes classes = span.classify(ClassModel::PowerlineDev, span.segment());
  EXPECT_GE(span.found(classes, {demo_class::Ground}, {Ground}), 0.98);
  EXPECT_GE(span.found(classes, {demo_class::Conductor}, {Powerline}), 0.90);
  EXPECT_GE(span.found(classes, {demo_class::Vegetation}, {Vegetation}), 0.85);
}

TEST(Corridor, EachWireIsAnInstanceAndTheGroundIsNone) {
  test::Shapes shapes{0.1f};
  std::vector<uint32_t> labels(shapes.level({}, {10, 6}).points.size(), 0);
  labels.resize(shapes.line({0, 1, 8}, {10, 0, 0}).line({0, 5, 8}, {10, 0, 0}).points.size(), 1);
  Progress progress{.total = 1000};
  const ClassifyResult result = find_powerline_instances(shapes.points, labels, 2, kZUp, 0.5, progress).value();
  EXPECT_EQ(result.instance_count, 2u);
  EXPECT_EQ(progress.done, 1000u);
  for (size_t i = 0; i < labels.size(); ++i) {
    ASSERT_EQ(result.classes[i], labels[i] ? Powerline : Ground);
    ASSERT_EQ(result.instances[i], labels[i] == 0 ? 0u : shapes.points[i].y < 3 ? 1u : 2u);
  }

  EXPECT_EQ(classify_powerlines(shapes.points, labels, 0, kZUp, 0.5, progress), Classes(labels.size(), Other));
  progress.cancel = true;
  EXPECT_FALSE(find_powerline_instances(shapes.points, labels, 2, kZUp, 0.5, progress));
  EXPECT_EQ(progress.done, 460u);
}

TEST(Corridor, RulesApplyInOrderAndTheThresholdMakesConductors) {
  const std::vector<SegmentSummary> summaries = {
      {.mean = {.planarity = 0.6f}},
      {.mean = {.planarity = 0.6f}, .p90 = {.height_above_ground = 0.6f}},
      {.mean = {.linearity_wide = 0.9f}, .p90 = {.linearity = 0.9f, .height_above_ground = 9}},
      {.mean = {.linearity_wide = 0.9f},
       .p90 = {.linearity = 0.9f, .direction_verticality = 0.9f},
       .vertical_extent = 4},
      {.mean = {.density_mid = 3}},
      {.mean = {.linearity_wide = 0.9f, .density_mid = 3}, .p90 = {.linearity = 0.9f}}};
  EXPECT_EQ(segment_classes(summaries, 0.5), Classes({Ground, Building, Powerline, Pole, Vegetation, Other}));
  EXPECT_EQ(segment_classes(summaries, 1.5)[2], Pole);
  EXPECT_EQ(segment_classes(summaries, 0), Classes(summaries.size(), Powerline));
}

// A whole wire is one segment, most of whose near neighbourhoods hold too few points to have a shape, while its wide
// ones are lines; a strip of a surface is wide and linear too, but planar.
TEST(Corridor, AWireIsThinByItsWideNeighbourhoods) {
  const decltype(SegmentSummary::p90) strung{.linearity = 0.4f, .height_above_ground = 9};
  const std::vector<SegmentSummary> summaries = {{.mean = {.linearity_wide = 0.9f, .planarity = 0.1f}, .p90 = strung},
                                                 {.mean = {.linearity_wide = 0.9f, .planarity = 0.4f}, .p90 = strung},
                                                 {.mean = {.linearity_wide = 0.8f, .planarity = 0.1f}, .p90 = strung}};
  EXPECT_EQ(segment_classes(summaries, 0.5), Classes({Powerline, Other, Other}));
}

// Wires sampled as an airborne survey samples them, a few decimetres apart along each: too far for a near
// neighbourhood to have a shape, so that only the wide ones show a wire.
TEST(Corridor, FindsWiresSampledTooSparselyForANearShape) {
  test::Random random;
  test::Shapes shapes{0.3f};
  shapes.level({}, {40, 20});
  for (Vec3& point : shapes.points) point.z = random.normal(0.02f);
  const size_t ground = shapes.points.size();
  for (const float y : {8.0f, 10.0f, 12.0f}) shapes.line({0, y, 10}, {40, 0, 0});
  const Segmentation segments = segment_with_retry(shapes.points, {}, kCoarseSegParams);
  Progress progress;
  const Classes classes = classify_points(shapes.points, std::vector<Vec3>(shapes.points.size()), segments.labels,
                                          segments.count, {}, ClassModel::PowerlineDev, UpAxis::Z, progress)
                              .value();
  const auto wires = std::ranges::count(std::span(classes).subspan(ground), Powerline);
  EXPECT_GE(wires, 0.9 * (classes.size() - ground));
  EXPECT_GE(std::ranges::count(std::span(classes).first(ground), Ground), 0.98 * ground);
}

TEST(Corridor, CleanUpDissolvesSpecksAndRecoversPolesOnlyUnderAWire) {
  test::Shapes shapes{0.125f};
  Classes classes(shapes.line({-2, 0.1f, 6}, {4, 0, 0}).points.size(), Powerline);
  const size_t pole = classes.size();
  classes.resize(shapes.line({0.1f, 0.1f, 0}, {0, 0, 5}).points.size(), Building);
  const size_t mast = classes.size();
  classes.resize(shapes.line({20.1f, 0.1f, 0}, {0, 0, 5}).points.size(), Building);
  classes.resize(shapes.line({40, 0, 1}, {0.625f, 0, 0}).points.size(), Vegetation);
  const RepGrid grid{.reps = shapes.points, .cell = 0.12f};
  const auto features =
      parallel_map(classes.size(), [&](size_t i) { return PointFeatures{.height_above_ground = grid.reps[i].z}; });

  corridor_cleanup(grid, features, kZUp, classes);
  EXPECT_EQ(classes.back(), Other);
  EXPECT_EQ(classes[pole], Building);
  const test::ScopedEnv recovery("QEB_PL_POLE_RECOVERY", "TRUE");
  corridor_cleanup(grid, features, kZUp, classes);
  EXPECT_EQ(std::set(classes.begin(), classes.begin() + pole), std::set<uint8_t>{Powerline});
  EXPECT_EQ(classes[pole], Pole);
  EXPECT_EQ(classes[mast], Building);
}

TEST(Corridor, TheVoxelIsClampedButANanPasses) {
  for (const auto& [text, expected] : {std::pair{"0.01", 0.05f}, {"inf", 0.5f}, {" 0.2", 0.12f}, {"NaN", kNan}}) {
    const test::ScopedEnv voxel("QEB_PL_VOXEL", text);
    EXPECT_TRUE(pl_voxel() == expected || (std::isnan(expected) && std::isnan(pl_voxel()))) << text;
  }
}

}  // namespace
}  // namespace qeb
