#include <gtest/gtest.h>

#include "core/segment/convex_hull.h"
#include "core/segment/segment_colour.h"

namespace qeb {
namespace {

TEST(SegmentColour, StartsRedAndStepsByTheGoldenAngle) {
  EXPECT_EQ(segment_colour(0), Rgb8(204, 91, 91));
  EXPECT_EQ(segment_colour(1), Rgb8(86, 133, 244));
}

TEST(ConvexHull, KeepsOnlyCornersCounterClockwise) {
  using Polygon = std::vector<Vec2>;
  const std::pair<Polygon, Polygon> cases[] = {
      {{{2, 2}, {1, 1}, {0, 2}, {1, 0}, {2, 0}, {0, 0}, {2, 2}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
      {{{0, 0}, {-0.0f, 1}, {0, 2}, {1, 1}}, {{0, 0}, {1, 1}, {0, 2}}},
      {{{1, 1}, {3, 3}, {0, 0}, {2, 2}}, {{0, 0}, {3, 3}}},
      {{{1, 1}, {1, 1}, {1, 1}}, {{1, 1}}},
      {{{2, 1}, {1, 1}}, {{2, 1}, {1, 1}}},
  };
  for (const auto& [points, hull] : cases) EXPECT_EQ(convex_hull_2d(points), hull);
}

}  // namespace
}  // namespace qeb
