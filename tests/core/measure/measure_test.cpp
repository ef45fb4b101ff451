#include "core/measure/measure.h"

#include <gtest/gtest.h>

#include "base/parallel.h"
#include "core/measure/volume.h"
#include "core/shapes.h"

namespace qeb {
namespace {

const std::vector<Vec3> kSquare{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

VolumeFigures volume_of(const std::vector<Vec3>& polygon, const test::Shapes& shapes, VolumeBase base = {}) {
  return polygon_volume(polygon, shapes.points, 1, kZUp, base);
}

TEST(Measure, ValuesLoseDecimalsAsTheyGrow) {
  const std::pair<double, const char*> cases[] = {{1234567.8, "1 234 568"}, {123.44, "123.4"},    {5.4321, "5.43"},
                                                  {0.05, "0.050"},          {-2.5, "-2.50"},      {999.96, "1 000.0"},
                                                  {0.09996, "0.100"},       {-123456, "-123 456"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(format_measure_value(value), text);
}

TEST(Measure, ATiltedAreaIsExactFarFromTheOrigin) {
  std::vector<Vec3> corners{{0, 0, 0}, {3, 0, 4}, {3, 2, 4}, {0, 2, 0}};
  for (Vec3& corner : corners) corner += Vec3(5000.37f, -5000.81f, 4100.13f);
  const auto [area, perimeter] = polygon_area_perimeter(corners);
  EXPECT_NEAR(area, 10, 1e-6);
  EXPECT_NEAR(perimeter, 14, 1e-6);
}

TEST(Volume, SeparatesFillFromCutAndShowsTheGap) {
  test::Shapes ground{0.02f};
  ground.level({0, 0, 2}, {10, 4}).level({0, 7, -1}, {10, 3});
  ground.points.insert(ground.points.end(), {{kNan, 1, 1}, {1, 1, kNan}, {1, 1, kInfinity}});
  const VolumeFigures volume = volume_of(kSquare, ground);
  EXPECT_NEAR(volume.fill, 80, 1.5);
  EXPECT_NEAR(volume.cut, 30, 1);
  EXPECT_NEAR(volume_coverage(volume), 0.7, 0.02);
  EXPECT_FLOAT_EQ(volume.peak.position.z, 2);
  EXPECT_LT(volume.peak.position.y, 4.1);
  EXPECT_FLOAT_EQ(volume.trough.height, -1);
  EXPECT_FLOAT_EQ(volume.profile.heights.front(), 2);
  EXPECT_TRUE(std::isnan(volume.profile.heights[30]));
  EXPECT_FLOAT_EQ(volume.profile.heights.back(), -1);
  with_worker_count(1, [&] { EXPECT_EQ(volume_of(kSquare, ground).net, volume.net); });
}

TEST(Volume, TheBaseDecidesWhatASlopeCountsAs) {
  const test::Shapes slope = test::Shapes{0.02f}.sheet({0, 0, 0}, {10, 0, 2}, {0, 10, 0});
  const std::vector<Vec3> picks{{0, 0, 0}, {10, 0, 2}, {10, 10, 2}, {0, 10, 0}};
  const std::tuple<VolumeBase, double, double> cases[] = {
      {VolumeBase::Fitted, 0, 0}, {VolumeBase::Lowest, 100, 0}, {VolumeBase::Mean, 25, 25}};
  for (const auto& [base, fill, cut] : cases) {
    EXPECT_NEAR(volume_of(picks, slope, base).fill, fill, 1);
    EXPECT_NEAR(volume_of(picks, slope, base).cut, cut, 1);
  }
  EXPECT_NEAR(volume_of(picks, slope).datum.plane.tilt_percent(), 20, 1e-6);
}

TEST(Volume, FollowsAConcaveBoundaryAndRefusesOneWithoutArea) {
  const test::Shapes slab = test::Shapes{0.02f}.level({0, 0, 1}, {10, 10});
  EXPECT_NEAR(volume_of({{0, 0, 0}, {0, 10, 0}, {5, 5, 0}, {10, 10, 0}, {10, 0, 0}}, slab).net, 75, 1.5);
  EXPECT_EQ(volume_of({{0, 0, 0}, {5, 5, 0}, {10, 10, 0}}, slab).points_inside, 0u);
}

}  // namespace
}  // namespace qeb
