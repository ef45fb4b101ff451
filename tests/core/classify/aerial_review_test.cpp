#include <gmock/gmock.h>

#include "base/xorshift.h"
#include "core/classify/aerial.h"
#include "core/classify/aerial_ground.h"
#include "support/memory.h"

namespace qeb {
namespace {

// Points spread at random over a square of the plan, `per_square_metre` of them on average, at height 0.
std::vector<Vec3> scattered(float side, float per_square_metre, uint64_t seed) {
  const auto uniform = [&] { return static_cast<float>(xorshift64(seed) >> 40) * 0x1p-24f; };
  std::vector<Vec3> points(static_cast<size_t>(side * side * per_square_metre));
  for (Vec3& p : points) p = {side * uniform(), side * uniform(), 0};
  return points;
}

// Disabled until the ground is mended: a file of a thousand points strewn over 18 km takes the memory of a thousand
// points, as it did with the lowest-point grid (5 MB for the whole run of `qeb-bench classify`). The aerial ground
// holds about 60 bytes for every cell of the rectangle around the points, and its cell is 4.5 m at that density, so
// this plan of 15.8 million cells takes 970 MB, and 1.7 s.
TEST(AerialModel, DISABLED_TakesTheMemoryOfItsPointsNotOfTheExtentTheySpan) {
  if (!test::kMemoryIsMeasurable) GTEST_SKIP() << "memory is not measurable under the address sanitizer";
  constexpr float kSide = 17'800;
  const std::vector<Vec3> points = scattered(kSide, 1000 / (kSide * kSide), 3);
  const uint64_t growth = test::growth_of_memory([&] { classify_aerial(points, kZUp, &aerial_forest()); });
  EXPECT_LT(growth, uint64_t{100} << 20);
}

// Disabled until the ground is mended: level ground sampled as a sparse survey samples it, at random, with flat roofs
// 24 m wide every 40 m and no returns from their walls. No more than 2 % of a roof may lie on the ground. The ground
// joins cells whose lowest heights differ by up to 0.5 m plus 0.5 m per metre between their centres, across up to two
// empty cells, and one such step joins a whole roof to the ground: across two empty cells of a diagonal that is
// 0.5 + 0.5 × 3 × 1.41 × cell, 4.7 m at the 2 m cell of 1 point per square metre and 8.3 m at the 3.7 m cell of 0.3
// (the thinned survey's). As it stands, 7 % of the roof at 1 point per square metre and 3.5 m lies within 0.5 m of the
// ground, 5 % at 0.5 and 5 m, 22 % at 0.3 and 5 m, and 3.5 % at 0.3 and 8 m; with no empty cells bridged, under 2 % of each.
TEST(AerialGround, DISABLED_LeavesTheLowRoofsOfASparseSurveyAboveIt) {
  struct Case {
    float per_square_metre;
    float roof;
  };
  for (const auto [per_square_metre, roof] : {Case{1, 3.5f}, Case{0.5f, 5}, Case{0.3f, 5}, Case{0.3f, 8}}) {
    SCOPED_TRACE(fmt::format("{} points per square metre, roofs {} m up", per_square_metre, roof));
    std::vector<Vec3> points = scattered(120, per_square_metre, 11);
    for (Vec3& p : points) {
      const Vec2 within = glm::mod(Vec2(p), 40.0f);
      if (glm::all(glm::greaterThan(within, Vec2(8))) && glm::all(glm::lessThan(within, Vec2(32)))) p.z = roof;
    }
    const GroundGrid ground = aerial_ground(points, kZUp, aerial_scale(points, kZUp, 0.12f).ground_cell);
    double on_roofs = 0, on_the_ground = 0;
    for (const Vec3 p : points) {
      if (p.z == 0) continue;
      ++on_roofs;
      on_the_ground += height_above_ground(ground, p) < 0.5f;
    }
    EXPECT_LE(on_the_ground / on_roofs, 0.02);
  }
}

}  // namespace
}  // namespace qeb
