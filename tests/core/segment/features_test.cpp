#include "core/segment/features.h"

#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

TEST(UpFrame, AxesFollowTheUpVector) {
  for (const Vec3 up : {Vec3(0, 0, 5), Vec3(0), Vec3(kNan, 0, 0)}) {
    EXPECT_EQ(up_frame(up).coordinates({1, 2, 3}), Vec3(2, -1, 3));
  }
  EXPECT_EQ(up_frame({1, 0, 0}).coordinates({1, 2, 3}), Vec3(-2, -3, 1));
}

TEST(SegmentFeatures, DescribeAPlaneALineAndAnEmptySegment) {
  test::Shapes shapes{0.004f};
  std::vector<uint32_t> labels(shapes.level({100, 200, 12.3f}, {4, 2}).points.size(), 0);
  labels.resize(shapes.line({}, {0, 0, 3}).points.size(), 1);
  shapes.points.insert(shapes.points.end(), {{kNan, 0, 0}, {9, 9, 9}});
  labels.insert(labels.end(), {0, 3});
  const std::vector colours(labels.size(), Vec3(0.3f));

  const auto features = segment_features(shapes.points, colours, labels, 3, kZUp);
  ASSERT_EQ(features.size(), 3u);
  EXPECT_EQ(features[0].count, 500'000u);
  EXPECT_FLOAT_EQ(features[0].height_mean, 12.3f);
  EXPECT_FLOAT_EQ(features[0].mean_colour.r, 0.3f);
  EXPECT_NEAR(features[0].flatness, 1, 1e-5);
  EXPECT_NEAR(features[0].horizontality, 1, 1e-5);
  EXPECT_NEAR(features[0].planarity, 0.25, 1e-3);
  EXPECT_NEAR(features[0].horizontal_extent, 4, 0.01);
  EXPECT_NEAR(features[1].linearity, 1, 1e-5);
  EXPECT_NEAR(features[1].vertical_extent, 3, 0.01);
  EXPECT_EQ(features[2].count, 0u);
  EXPECT_EQ(features[2].frame_max, Vec3(0));
  EXPECT_TRUE(segment_features(shapes.points, {}, labels, 3, kZUp).empty());
}

TEST(RegionGraph, MatchesTheTestOfAllPairs) {
  test::Random random;
  std::vector<SegmentFeatures> features(400);
  for (size_t i = 0; i < features.size(); ++i) {
    const Vec3 corner(random.uniform(-9, 9), random.uniform(-9, 9), random.uniform(0, 3));
    features[i] = {.count = i % 50, .frame_min = corner, .frame_max = corner + random.uniform(0, i % 30 ? 1 : 12)};
  }
  features[1].frame_min = Vec3(-3e38f);
  features[1].frame_max = Vec3(3e38f);

  const auto graph = segment_region_graph(features, 0.3f);
  for (size_t a = 0; a < features.size(); ++a) {
    std::vector<size_t> expected;
    for (size_t b = 0; b < features.size(); ++b) {
      const Vec3 apart =
          glm::max(features[a].frame_min - features[b].frame_max, features[b].frame_min - features[a].frame_max);
      if (a != b && features[a].count && features[b].count && max_component(apart) <= 0.3f) expected.push_back(b);
    }
    ASSERT_EQ(graph[a], expected) << a;
  }
}

TEST(SceneLevels, IgnoreSmallStraysAndNeverCollapse) {
  const auto level = [](float height, uint64_t count, float size) {
    return SegmentFeatures{.count = count,
                           .flatness = 1,
                           .horizontality = 1,
                           .height_mean = height,
                           .horizontal_extent = size,
                           .frame_max = {size, 0.75f * size, height}};
  };
  const SceneLevels levels = floor_ceiling_levels(std::vector{level(1, 1000, 8), level(4, 900, 8), level(-20, 5, 40)});
  EXPECT_EQ(levels.floor, 1);
  EXPECT_EQ(levels.height, 3);
  EXPECT_EQ(levels.diagonal, 10);
  EXPECT_FLOAT_EQ(floor_ceiling_levels({}).scale, std::sqrt(2.0f) * 0.001f);
}

}  // namespace
}  // namespace qeb
