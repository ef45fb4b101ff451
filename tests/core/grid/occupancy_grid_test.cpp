#include "core/grid/occupancy_grid.h"

#include "support/clouds.h"

namespace qeb::test {
namespace {

// Level ground of a kilometre square, so that cells are four metres, with a tower in its middle.
OccupancyGrid town() {
  constexpr size_t kSide = 501;
  const PointCloud cloud = make_cloud(kSide * kSide + 50, [](size_t i) {
    return i < kSide * kSide ? Vec3(i % kSide * 2, i / kSide * 2, 0) : Vec3(500, 500, i - kSide * kSide);
  });
  return {cloud.points, cloud.bounds()};
}

TEST(OccupancyGrid, HidesWhatLiesBehindTheCloudFromAnyDistance) {
  const struct {
    Vec3 target;
    Vec3 eye;
    bool hidden;
    const char* why;
  } cases[] = {
      {{550, 500, 20}, {450, 500, 20}, true, "behind the tower"},
      {{550, 520, 20}, {450, 520, 20}, false, "past the tower"},
      {{200, 200, 0}, {150, 200, 100}, false, "not by the ground that it lies on"},
      {{200, 200, 20}, {200, 200, -50}, true, "from under the ground"},
      {{500, 500, 20}, {500, 500, 20.4f}, false, "at the eye"},
      {{550, 500, 20}, {-1e12f, 500, 20}, true, "from very far"},
      {{200, 200, 20}, {200, 200, 3e38f}, false, "from the end of the range"},
      {{200, 200, 20}, {NAN, 0, 0}, false, "from nowhere"},
  };
  const OccupancyGrid grid = town();
  for (const auto& c : cases) EXPECT_EQ(grid.hides(c.target, c.eye), c.hidden) << c.why;
  EXPECT_FALSE(OccupancyGrid({}, {}).hides({1, 1, 1}, {-5, -5, -5}));
}

}  // namespace
}  // namespace qeb::test
