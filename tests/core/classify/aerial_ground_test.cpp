#include "core/classify/aerial_ground.h"

#include <gmock/gmock.h>

#include "base/xorshift.h"
#include "core/classify/aerial.h"
#include "core/grid/quantile.h"
#include "core/shapes.h"
#include "support/memory.h"

namespace qeb {
namespace {

using testing::ElementsAre;
using testing::Pair;

// Points spread at random over a square of the plan, `per_square_metre` of them on average, at height 0.
std::vector<Vec3> scattered(float side, float per_square_metre, uint64_t seed) {
  const auto uniform = [&] { return static_cast<float>(xorshift64(seed) >> 40) * 0x1p-24f; };
  std::vector<Vec3> points(static_cast<size_t>(side * side * per_square_metre));
  for (Vec3& p : points) p = {side * uniform(), side * uniform(), 0};
  return points;
}

// Ground that rises by `slope` per metre off both plan axes, with a flat roof of 40 × 40 m whose lowest eave stands
// 6 m above the ground, sampled every `spacing` metres, or at random at one point per `spacing` squared, as a sparse
// survey is.
struct RoofOnASlope {
  static constexpr float kHalfSide = 50;
  static constexpr float kHalfRoof = 20;
  static constexpr float kEave = 6;
  Vec2 rise;
  std::vector<Vec3> points;

  RoofOnASlope(float slope, float spacing, bool at_random) : rise(slope * Vec2(std::cos(0.5f), std::sin(0.5f))) {
    std::vector<Vec2> places;
    if (at_random) {
      uint64_t draw = 31;
      const auto uniform = [&] { return static_cast<float>(xorshift64(draw) >> 40) * 0x1p-24f; };
      const auto count = static_cast<size_t>(4 * kHalfSide * kHalfSide / (spacing * spacing));
      for (size_t i = 0; i < count; ++i) places.push_back(kHalfSide * (2.0f * Vec2(uniform(), uniform()) - 1.0f));
    } else {
      test::Shapes level{spacing};
      for (const Vec3 p : level.level({-kHalfSide, -kHalfSide, 0}, Vec2(2 * kHalfSide)).points) places.push_back(p);
    }
    const float roof = ground_at(Vec2(kHalfRoof)) + kEave;
    for (const Vec2 place : places) {
      const bool on_roof = std::abs(place.x) < kHalfRoof && std::abs(place.y) < kHalfRoof;
      points.push_back({place, on_roof ? roof : ground_at(place)});
    }
  }

  float ground_at(Vec2 place) const { return glm::dot(rise, place); }

  // The furthest that the ground lies from the true ground, over the whole plan but its rim.
  float worst_error(const GroundGrid& ground) const {
    float worst = 0;
    for (float x = 4 - kHalfSide; x <= kHalfSide - 4; x += 1.5f) {
      for (float y = 4 - kHalfSide; y <= kHalfSide - 4; y += 1.5f) {
        worst = std::max(worst, std::abs(ground_height_at(ground, {x, y, 0}) - ground_at({x, y})));
      }
    }
    return worst;
  }
};

// Under a roof wider than any neighbourhood, and up a slope of as much as 0.4 (22°), the ground stays within a quarter
// of a metre of the truth, however densely it is sampled; a plan too large for its cells is measured in wider ones.
TEST(AerialGround, LiesUnderWideRoofsAndFollowsSlopes) {
  struct Case {
    float slope;
    float spacing;
    bool at_random;
  };
  for (const auto [slope, spacing, at_random] : {Case{0, 0.3f, false}, Case{0.27f, 0.3f, false},
                                                 Case{0.4f, 0.3f, false}, Case{0.27f, 1, true}, Case{0.4f, 2, true}}) {
    SCOPED_TRACE(fmt::format("slope {}, spacing {}{}", slope, spacing, at_random ? ", at random" : ""));
    const RoofOnASlope scene(slope, spacing, at_random);
    const float cell = aerial_scale(scene.points, kZUp, 0.12f).ground_cell;
    EXPECT_LT(scene.worst_error(aerial_ground(scene.points, kZUp, cell)), 0.25f);

    if (at_random) continue;
    const double cells = std::pow(2 * RoofOnASlope::kHalfSide / cell, 2);
    const GroundGrid wider = aerial_ground(scene.points, kZUp, cell, cells / 3);
    EXPECT_EQ(wider.cell, 2 * cell);
    EXPECT_LT(scene.worst_error(wider), 0.25f);
  }
}

// A few returns far below the rest, as a scanner leaves them, are not ground.
TEST(AerialGround, PassesOverStrayReturns) {
  RoofOnASlope scene(0.1f, 0.5f, false);
  for (int i = 0; i < 20; ++i) scene.points.push_back({-30.0f + i, 10, -40});
  const GroundGrid ground = aerial_ground(scene.points, kZUp, 2);
  EXPECT_LT(scene.worst_error(ground), 0.1f);
}

// Rolling ground with no roof or tree on it, sampled at random as sparsely as an older survey, at 0.07 points per
// square metre: one or two points to a ground cell, whose lowest points lie off the plane through their neighbours by
// about as much as such a survey's do. Hardly any point lies more than 0.2 m above the ground.
TEST(AerialGround, KeepsASparseRollingGroundUnderItsPoints) {
  uint64_t draw = 9;
  const auto uniform = [&] { return static_cast<float>(xorshift64(draw) >> 40) * 0x1p-24f; };
  const auto ground_at = [](Vec2 place) {
    return 12 * std::sin(place.x / 40) * std::cos(place.y / 55) + 0.1f * place.x +
           std::sin(place.y / 6 + place.x / 8.4f);
  };
  std::vector<Vec3> points(static_cast<size_t>(0.07f * 400 * 400));
  for (Vec3& p : points) {
    const Vec2 place = 400.0f * Vec2(uniform(), uniform());
    p = {place, ground_at(place) + 0.1f * uniform()};
  }
  const GroundGrid ground = aerial_ground(points, kZUp, aerial_scale(points, kZUp, 0.12f).ground_cell);
  const auto lifted = std::ranges::count_if(points, [&](Vec3 p) { return height_above_ground(ground, p) > 0.2f; });
  EXPECT_LT(static_cast<double>(lifted) / points.size(), 0.02);
}

// A roof below the taller roofs beside it is no hillside, even where it meets them on more of its edge than it meets
// the ground: on level ground, a roof 8 m up between two blocks of 14 m.
TEST(AerialGround, TellsARoofBetweenTallerOnesFromAHillside) {
  std::vector<Vec3> points;
  const auto roof_at = [](Vec2 place) {
    if (std::abs(place.y) >= 10 || std::abs(place.x) >= 25) return 0.0f;
    return std::abs(place.x) < 5 ? 8.0f : 14.0f;
  };
  test::Shapes level{0.5f};
  for (const Vec3 p : level.level({-50, -50, 0}, {100, 100}).points) points.push_back({p.x, p.y, roof_at(p)});
  const GroundGrid ground = aerial_ground(points, kZUp, 2);
  float worst = 0;
  for (const Vec3 p : points) worst = std::max(worst, std::abs(ground_height_at(ground, p)));
  EXPECT_LT(worst, 0.25f);
}

// A village of houses among fields on a gentle slope, sampled at random at `density` points per square metre, as a
// thinned survey is: houses of one storey and two, with flat roofs and gabled ones, and, `with_walls`, a few returns
// from their walls, each at a height of its own, as a scan that looks at them obliquely leaves.
struct SparseVillage {
  static constexpr float kHalfSide = 150;
  static constexpr Vec2 kRise{0.04f, 0.02f};
  // Returns from a wall, per square metre of it, against those from the plan.
  static constexpr float kWallShare = 0.1f;
  enum class Surface : uint8_t { Field, Roof, Wall };
  std::vector<Vec3> points;
  std::vector<Surface> surfaces;

  SparseVillage(float density, bool with_walls) {
    uint64_t draw = 77;
    const auto uniform = [&] { return static_cast<float>(xorshift64(draw) >> 40) * 0x1p-24f; };
    struct House {
      Vec2 low, high;
      float eave;
      float pitch;  // Rise of the roof per metre from either long side to the ridge.
    };
    std::vector<House> houses;
    for (float x = 10 - kHalfSide; x < kHalfSide - 30; x += 30) {
      for (float y = 10 - kHalfSide; y < kHalfSide - 30; y += 26) {
        const Vec2 size(8 + 10 * uniform(), 8 + 6 * uniform());
        const Vec2 low = Vec2(x, y) + 4.0f * Vec2(uniform(), uniform());
        houses.push_back({low, low + size, uniform() < 0.5f ? 3.0f : 6.0f, uniform() < 0.5f ? 0.0f : 0.6f});
      }
    }
    const auto ground_at = [&](Vec2 place) { return glm::dot(kRise, place); };
    const auto count = static_cast<size_t>(density * 4 * kHalfSide * kHalfSide);
    for (size_t i = 0; i < count; ++i) {
      const Vec2 place = kHalfSide * (2.0f * Vec2(uniform(), uniform()) - 1.0f);
      float height = ground_at(place);
      bool roof = false;
      for (const House& house : houses) {
        if (glm::any(glm::lessThan(place, house.low)) || glm::any(glm::greaterThan(place, house.high))) continue;
        const float across = std::min(place.y - house.low.y, house.high.y - place.y);
        height = std::max(height, ground_at(house.low) + house.eave + house.pitch * across);
        roof = true;
      }
      points.push_back({place, height});
      surfaces.push_back(roof ? Surface::Roof : Surface::Field);
    }
    for (const House& house : houses) {
      const Vec2 size = house.high - house.low;
      const float perimeter = 2 * (size.x + size.y);
      const auto count = static_cast<size_t>(with_walls * kWallShare * density * perimeter * house.eave);
      for (size_t i = 0; i < count; ++i) {
        const float along = perimeter * uniform();
        const Vec2 place = along < size.x                ? house.low + Vec2(along, 0)
                           : along < 2 * size.x          ? house.high - Vec2(along - size.x, 0)
                           : along < 2 * size.x + size.y ? house.low + Vec2(0, along - 2 * size.x)
                                                         : house.high - Vec2(0, along - 2 * size.x - size.y);
        points.push_back({place, ground_at(house.low) + house.eave * uniform()});
        surfaces.push_back(Surface::Wall);
      }
    }
  }
};

// Between the houses of a thinned survey, whose ground cells are several metres wide, the ground does not climb onto
// the roofs beside it, nor up their walls, and stays on the fields.
TEST(AerialGround, StaysOffTheRoofsOfASparseVillage) {
  for (const float density : {0.3f, 1.0f}) {
    for (const bool with_walls : {false, true}) {
      SCOPED_TRACE(fmt::format("{} points per square metre{}", density, with_walls ? ", with walls" : ""));
      const SparseVillage village(density, with_walls);
      const GroundGrid ground =
          aerial_ground(village.points, kZUp, aerial_scale(village.points, kZUp, 0.12f).ground_cell);
      size_t roofs = 0, roofs_on_ground = 0, fields = 0, fields_off_ground = 0;
      for (size_t i = 0; i < village.points.size(); ++i) {
        const float above = height_above_ground(ground, village.points[i]);
        if (village.surfaces[i] == SparseVillage::Surface::Roof) {
          ++roofs;
          roofs_on_ground += above < 0.5f;
        } else if (village.surfaces[i] == SparseVillage::Surface::Field) {
          ++fields;
          fields_off_ground += above > 0.25f;
        }
      }
      EXPECT_LT(static_cast<double>(roofs_on_ground) / roofs, 0.005);
      EXPECT_LT(static_cast<double>(fields_off_ground) / fields, 0.01);
    }
  }
}

// Level ground sampled as a sparse survey samples it, at random, with flat roofs 24 m wide every 40 m and no returns
// from their walls: no more than 2 % of a roof lies on the ground. One step between cells across empty ones joins a
// whole roof to the ground when the step allowed grows with the distance between them.
TEST(AerialGround, LeavesTheLowRoofsOfASparseSurveyAboveIt) {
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

// A near and a wide neighbourhood each hold enough points for a shape on a level surface from the densest survey to
// the sparsest, and a dense one keeps the radii of its voxel. Left at 1.2 m, the wide radius gave a shape to 2 % of the
// points at 0.2 points per square metre and two thirds at 1.
TEST(AerialScale, GivesEveryDensityItsShapes) {
  EXPECT_EQ(aerial_scale(test::Shapes{0.14f}.level({}, {40, 40}).points, kZUp, 0.12f).radii.near,
            voxel_radii(0.12f).near);
  for (const float density : {0.2f, 1.0f, 5.0f, 50.0f}) {
    SCOPED_TRACE(fmt::format("{} points per square metre", density));
    uint64_t draw = 5;
    const auto uniform = [&] { return static_cast<float>(xorshift64(draw) >> 40) * 0x1p-24f; };
    std::vector<Vec3> level(static_cast<size_t>(1600 * density));
    for (Vec3& p : level) p = {40 * uniform(), 40 * uniform(), 0};
    const AerialScale scale = aerial_scale(level, kZUp, 0.12f);
    EXPECT_NEAR(scale.density, density, 0.1f * density);
    EXPECT_EQ(scale.radii.near == voxel_radii(0.12f).near, density >= 20);

    const auto features = point_features(level, kZUp, scale.radii, aerial_ground(level, kZUp, 2));
    const auto share_of = [&](float PointFeatures::* shape) {
      const auto shaped = std::ranges::count_if(features, [&](const PointFeatures& f) { return f.*shape > 0; });
      return static_cast<double>(shaped) / features.size();
    };
    EXPECT_GE(share_of(&PointFeatures::planarity), 0.95);
    EXPECT_GE(share_of(&PointFeatures::planarity_wide), 0.95);
  }
}

// A solid roof has nothing between it and what lies under it, whether that is nothing, as in an aerial survey, or
// ground sampled under it; a crown holds its own lower leaves and branches between its top and the ground.
TEST(AerialModel, MeasuresTheShareOfWhatLiesBelowARepresentativeThatStandsOffTheBottomOfItsColumn) {
  constexpr float kRoof = 8;
  constexpr float kCrownRadius = 3;
  const auto on_roof = [](Vec3 p) { return std::abs(p.x) < 10 && std::abs(p.y) < 10; };
  std::vector<Vec3> points = test::Shapes{0.5f}.level({-25, -25, 0}, {60, 50}).points;
  for (Vec3& p : points) p.z += on_roof(p) ? kRoof : 0;
  uint64_t draw = 7;
  const auto uniform = [&] { return static_cast<float>(xorshift64(draw) >> 40) * 0x1p-24f; };
  for (int i = 0; i < 2000; ++i) {
    const Vec3 in_cube = 2.0f * Vec3(uniform(), uniform(), uniform()) - 1.0f;
    if (glm::length(in_cube) <= 1) points.push_back(Vec3(25, 0, 7) + kCrownRadius * in_cube);
  }
  const size_t ground_under_roof = points.size();
  const std::vector<Vec3> under_roof = test::Shapes{0.5f}.level({-9.75f, -9.75f, 0}, {19.5f, 19.5f}).points;
  points.insert(points.end(), under_roof.begin(), under_roof.end());

  for (const bool sampled_under_roof : {false, true}) {
    SCOPED_TRACE(sampled_under_roof ? "ground sampled under the roof" : "nothing under the roof");
    const AerialReps reps =
        aerial_reps(std::span(points).first(sampled_under_roof ? points.size() : ground_under_roof), kZUp);
    std::vector<float> roof, crown_top;
    for (size_t r = 0; r < reps.grid.reps.size(); ++r) {
      const Vec3 rep = reps.grid.reps[r];
      const float share = aerial_values(reps, r)[std::to_underlying(AerialValue::ShareBetween)];
      if (std::abs(rep.x) < 9 && std::abs(rep.y) < 9 && rep.z > kRoof - 1) roof.push_back(share);
      if (std::abs(rep.x - 25) < 1.5f && std::abs(rep.y) < 1.5f && rep.z > 8) crown_top.push_back(share);
    }
    ASSERT_GT(roof.size(), 100u);
    ASSERT_GT(crown_top.size(), 50u);
    EXPECT_EQ(std::ranges::max(roof), 0.0f);
    EXPECT_GT(quantile(crown_top, 0.5f), 0.8f);
  }
}

// One column: a representative counts those more than 1 m below it, and of them those more than 0.5 m above the
// lowest; a representative exactly that far counts as not.
TEST(AerialModel, CountsWhatLiesBetweenStrictlyByItsDepthAndItsHeightOverTheLowest) {
  const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 0.625f}, {0, 0, 1.625f}, {0, 0, 2}, {0, 0, 3}};
  const AerialReps reps = aerial_reps(points, kZUp);
  ASSERT_EQ(reps.grid.reps.size(), points.size());
  std::vector<std::pair<float, float>> shares;
  for (size_t r = 0; r < reps.grid.reps.size(); ++r)
    shares.emplace_back(reps.grid.reps[r].z, aerial_values(reps, r)[std::to_underlying(AerialValue::ShareBetween)]);
  std::ranges::sort(shares);
  EXPECT_THAT(shares, ElementsAre(Pair(0, 0), Pair(0.5f, 0), Pair(0.625f, 0), Pair(1.625f, 0), Pair(2, 1 / 3.0f),
                                  Pair(3, 0.5f)));
}

// A file of a thousand points strewn over 18 km takes the memory of a thousand points, as it did with the lowest-point
// grid (5 MB for the whole run of `qeb-bench classify`), not that of the rectangle around them: at the ground cell of
// that density, 4.5 m, the rectangle holds 15.8 million cells.
TEST(AerialModel, TakesTheMemoryOfItsPointsNotOfTheExtentTheySpan) {
  if (!test::kMemoryIsMeasurable) GTEST_SKIP() << "memory is not measurable under the address sanitizer";
  constexpr float kSide = 17'800;
  const std::vector<Vec3> points = scattered(kSide, 1000 / (kSide * kSide), 3);
  const uint64_t growth = test::growth_of_memory([&] { classify_aerial(points, kZUp, &aerial_forest()); });
  EXPECT_LT(growth, uint64_t{100} << 20);
}

}  // namespace
}  // namespace qeb
