#include "base/parallel.h"
#include "core/analyze/splat_merge.h"
#include "core/demo/demo_scene.h"
#include "core/store/unpack.h"
#include "support/support.h"

namespace qeb {
namespace {

const RigidTransform kMotion{glm::angleAxis(0.06f, glm::normalize(Vec3(0.2f, -0.3f, 1))), {0.2f, -0.15f, 0.1f}};

// A strip of hills, ten metres square.
std::vector<Vec3> scan_hills(float from_x, uint32_t seed) {
  test::Random random(seed);
  std::vector<Vec3> points;
  for (int i = 0; i < 20'000; ++i) {
    const Vec2 place{random.uniform(from_x, from_x + 10), random.uniform(0, 10)};
    points.emplace_back(place, std::sin(1.3f * place.x) * std::cos(1.7f * place.y) + 0.5f * std::sin(2.9f * place.y));
  }
  return points;
}

// Floor, ceiling and walls of an 8 by 6 m room with a table and a cupboard, sampled at random as a scanner would.
std::vector<Vec3> scan_room(uint32_t seed) {
  constexpr float kPointsPerSquareMetre = 900;
  test::Random random(seed);
  std::vector<Vec3> points;
  const auto sheet = [&](Vec3 corner, Vec3 u, Vec3 v) {
    const auto count = static_cast<int>(glm::length(glm::cross(u, v)) * kPointsPerSquareMetre);
    for (int i = 0; i < count; ++i) points.push_back(corner + random.uniform() * u + random.uniform() * v);
  };
  const auto box = [&](Vec3 low, Vec3 size) {
    const Vec3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    for (const auto& [offset, u, v] : {std::tuple(z, x, y), std::tuple(y, x, z), std::tuple(x, y, z)}) {
      sheet(low, u, v);
      sheet(low + offset, u, v);
    }
  };
  box({0, 0, 0}, {8, 6, 2.9f});
  box({1.2f, 1.4f, 0}, {1.8f, 0.9f, 0.74f});
  box({6.5f, 4.5f, 0}, {0.6f, 1.5f, 2});
  return points;
}

// The room as a scanner at `station` sees it: the density falls with the square of the distance, so the floor around
// the station holds most of the points.
std::vector<Vec3> scan_room_from(Vec3 station, uint32_t seed) {
  constexpr float kFullDensityWithin = 1.5f;
  test::Random random(seed);
  std::vector<Vec3> points = scan_room(seed);
  std::erase_if(points, [&](Vec3 point) {
    return random.uniform() > kFullDensityWithin * kFullDensityWithin / length_squared(point - station);
  });
  return points;
}

// Points where they belong, and moved away from there.
struct Displaced {
  std::vector<Vec3> truth;
  std::vector<Vec3> moving;

  Displaced(std::vector<Vec3> points, float turn_degrees, Vec3 shift) : truth(std::move(points)) {
    const RigidTransform motion{glm::angleAxis(to_radians(turn_degrees), Vec3(0, 0, 1)), shift};
    for (const Vec3 point : truth) moving.push_back(motion.apply(point));
  }

  float worst_error(const RigidTransform& found) const {
    float worst = 0;
    for (size_t i = 0; i < truth.size(); ++i) worst = std::max(worst, glm::distance(found.apply(moving[i]), truth[i]));
    return worst;
  }
};

// The points turned about the middle of their bounds, then moved.
Displaced turned_about_middle(std::vector<Vec3> points, float turn_degrees, Vec3 shift) {
  const Vec3 middle = bounds_of(points).centre();
  for (Vec3& point : points) point -= middle;
  Displaced displaced(std::move(points), turn_degrees, shift);
  for (Vec3& point : displaced.truth) point += middle;
  for (Vec3& point : displaced.moving) point += middle;
  return displaced;
}

// The points with `low` < x + y < `high`.
std::vector<Vec3> between_diagonals(std::vector<Vec3> points, float low, float high) {
  std::erase_if(points, [&](Vec3 p) { return p.x + p.y <= low || p.x + p.y >= high; });
  return points;
}

// Two scans of one room, each missing a corner; 73 % of the moving one lies in the other.
struct PartialScans {
  std::vector<Vec3> reference = between_diagonals(scan_room(1), 0, 10.5f);
  Displaced moving{between_diagonals(scan_room(2), 3.5f, 20), 2.9f, {0.3f, -0.2f, 0.05f}};
};

SplatSet splats_at(std::vector<Vec3> positions, uint32_t sh_degree) {
  const size_t count = positions.size();
  return {.positions = std::move(positions),
          .scales = std::vector(count, Vec3(0.3f, 0.2f, 0.1f)),
          .rotations = std::vector(count, Vec4(0.6f, 0, 0, 0.8f)),
          .opacities = std::vector(count, 1.0f),
          .colors = std::vector(count, Vec3(0.5f)),
          .sh = std::vector<float>(count * 3 * sh_degree * (sh_degree + 2)),
          .count = count,
          .sh_degree = sh_degree};
}

TEST(RigidFit, RecoversAnyTurnButNotFromALine) {
  const std::vector<Vec3> corners{{100, 0, 0}, {103, 0, 0}, {100, 2, 0}};
  for (const float angle : {0.0f, 1.0f, kPi}) {
    const RigidTransform truth{glm::angleAxis(angle, glm::normalize(Vec3(1, 2, 3))), {5, -6, 7}};
    std::vector<PointPair> pairs;
    for (const Vec3 corner : corners) pairs.push_back({corner, truth.apply(corner)});
    const Vec3 elsewhere(101, 1, 4);
    EXPECT_LT(glm::distance(rigid_fit(pairs).value().apply(elsewhere), truth.apply(elsewhere)), 1e-4);

    pairs.back() = {{106, 0, 0}, truth.apply({106, 0, 0})};
    EXPECT_FALSE(rigid_fit(pairs));
  }
}

TEST(Registration, RecoversAKnownMotionAtSeventyPercentOverlap) {
  const std::vector<Vec3> truth = scan_hills(3, 2);
  std::vector<Vec3> moving;
  for (const Vec3 point : truth) moving.push_back(kMotion.apply(point));
  Progress progress;
  const RigidTransform seed{.translation = {0, 0, -0.3f}};
  const auto found =
      register_points(moving, scan_hills(0, 1), seed, {.samples = 4000, .overlap = 0.7f}, progress).value();
  // The two scans share no point, and their points are 7 cm apart.
  for (size_t i = 0; i < truth.size(); i += 100) ASSERT_LT(glm::distance(found.apply(moving[i]), truth[i]), 0.02);
  EXPECT_NEAR(found.inlier_fraction, 0.7, 0.03);
}

constexpr float kFewMillimetres = 0.003f;

// With the Align window's settings but the overlap.
void expect_registers(const Displaced& displaced, const std::vector<Vec3>& reference, float overlap) {
  SCOPED_TRACE(fmt::format("at {} overlap", overlap));
  Progress progress;
  const auto found = register_points(displaced.moving, reference, {}, {.overlap = overlap}, progress).value();
  EXPECT_TRUE(found.converged);
  EXPECT_LT(displaced.worst_error(found), kFewMillimetres);
}

TEST(Registration, SettlesWhereAMovedCopyBelongsWhateverTheOverlap) {
  // The demo room against a moved copy of itself, whose right position fits exactly.
  const std::vector<Vec3> room = positions_of(generate_demo_cloud(DemoScene::IndoorRoom).points);
  const Displaced turned(room, 2.9f, {0.3f, -0.2f, 0.05f});
  for (const float overlap : {0.7f, 0.8f, 0.9f, 1.0f}) expect_registers(turned, room, overlap);
  expect_registers(Displaced(room, 1, {0.11f, 0, 0}), room, 0.8f);
}

TEST(Registration, SettlesWhereAPartialScanBelongs) {
  const PartialScans scans;
  for (const float overlap : {0.7f, 0.8f}) expect_registers(scans.moving, scans.reference, overlap);
}

TEST(Registration, RepeatsOnAnyNumberOfWorkers) {
  const PartialScans scans;
  const auto run = [&](size_t workers) {
    std::optional<Registration> found;
    with_worker_count(workers, [&] {
      Progress progress;
      found = register_points(scans.moving.moving, scans.reference, {}, {.samples = 5000}, progress);
    });
    return found.value();
  };
  const Registration one = run(1);
  const Registration many = run(8);
  EXPECT_EQ(std::tuple(one.rotation, one.translation, one.rms, one.iterations),
            std::tuple(many.rotation, many.translation, many.rms, many.iterations));
}

TEST(Registration, ReportsWhatItDid) {
  const std::vector<Vec3> points = scan_hills(0, 1);
  const RegistrationSettings settings{.samples = 500};
  Progress progress;
  const auto same = register_points(points, points, {}, settings, progress).value();
  EXPECT_EQ(std::tuple(same.iterations, same.converged, same.rms, same.inlier_fraction),
            std::tuple(2u, true, 0.0f, 1.0f));

  const RigidTransform far_off{.translation = {0, 0, 500}};
  const auto apart = register_points(points, points, far_off, settings, progress).value();
  EXPECT_EQ(std::tuple(apart.iterations, apart.converged, apart.rms), std::tuple(0u, false, kInfinity));
  EXPECT_EQ(apart.translation, far_off.translation);

  progress.cancel = true;
  EXPECT_FALSE(register_points(points, points, {}, settings, progress));
}

struct CheckCase {
  std::string name;
  Displaced displaced;
  std::vector<Vec3> reference;
  float overlap;
  bool (FitCheck::*fails)() const;  // The test that a wrong fit must fail; none for a right one.
};

TEST(Registration, IsTrustedOnlyWhereTheLayerLiesOnTheReferenceAndStaysThere) {
  const PartialScans scans;
  const std::vector<Vec3> demo_room = positions_of(generate_demo_cloud(DemoScene::IndoorRoom).points);
  const CheckCase cases[] = {
      {"partial scans", scans.moving, scans.reference, 0.7f, nullptr},
      {"partial scans said to overlap fully", scans.moving, scans.reference, 1, nullptr},
      {"hills", Displaced(scan_hills(3, 2), 2, {0.2f, 0.1f, 0.1f}), scan_hills(0, 1), 0.7f, nullptr},
      {"hills turned away", turned_about_middle(scan_hills(0, 2), 60, {}), scan_hills(0, 1), 0.8f, &FitCheck::covers},
      // Floor, ceiling and side walls lie on the reference; the end walls, which alone could stop the slide, do not.
      {"a room slid along itself", Displaced(scan_room(4), 0, {2, 0, 0}), scan_room(3), 0.8f, &FitCheck::holds},
      {"a room turned across", turned_about_middle(scan_room(4), 90, {}), scan_room(3), 0.8f, &FitCheck::holds},
      {"the demo room turned", turned_about_middle(demo_room, 10, {0.3f, 0.4f, 0}), demo_room, 0.8f, nullptr},
      {"the demo room turned further", turned_about_middle(demo_room, 20, {0.3f, 0.4f, 0}), demo_room, 0.8f,
       &FitCheck::stable},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    Progress progress;
    const RegistrationSettings settings{.samples = 20'000, .overlap = c.overlap};
    const auto found = register_and_check(c.displaced.moving, c.reference, {}, settings, progress).value();
    const FitCheck& check = found.check;
    const bool right = c.displaced.worst_error(found.registration) < 0.02f;
    EXPECT_EQ(check.trusted(), right) << fmt::format("on {:.3f} holding {:.3f} restart {:.4f} m", check.on_reference,
                                                     check.holding, check.restart_shift);
    if (c.fails) {
      EXPECT_FALSE((check.*c.fails)());
    }
    EXPECT_EQ(right, !c.fails);
  }
}

// Most samples of a scan lie on the floor around its station, and a fit of them alone lands 0.8 m off. Spread evenly,
// the samples find the way; from farther off they do not, and the result says so.
TEST(Registration, AScanFromAnotherStationFindsItsPlaceFromARoughStartOrSaysItDidNot) {
  const std::vector<Vec3> reference = scan_room_from({2, 2, 1.5f}, 5);
  const std::vector<Vec3> second = scan_room_from({5.5f, 3.5f, 1.5f}, 6);
  for (const auto& [turn, shift, lands] : {std::tuple(5.0f, 0.5f, true), std::tuple(20.0f, 1.5f, false)}) {
    SCOPED_TRACE(fmt::format("turned {}° and moved {} m", turn, shift));
    const Displaced moving = turned_about_middle(second, turn, {shift, 0.3f, 0});
    Progress progress;
    const auto found = register_and_check(moving.moving, reference, {}, {}, progress).value();
    EXPECT_EQ(found.check.trusted(), lands);
    EXPECT_EQ(moving.worst_error(found.registration) < 0.01f, lands) << "within a centimetre";
  }
}

TEST(Registration, TurningBackATurnedAndMovedCopyLeavesAFitThatIsTrustedAndExact) {
  const std::vector<Vec3> room = positions_of(generate_demo_cloud(DemoScene::IndoorRoom).points);
  const Displaced copy = turned_about_middle(room, 30, {0.3f, 0.4f, 0});
  const Displaced back = turned_about_middle(copy.moving, -30, {});
  Progress progress;
  const auto found = register_and_check(back.moving, room, {}, {}, progress).value();
  EXPECT_TRUE(found.check.trusted());
  EXPECT_FLOAT_EQ(found.check.on_reference, 1);
  float worst = 0;
  for (size_t i = 0; i < room.size(); ++i)
    worst = std::max(worst, glm::distance(found.registration.apply(back.moving[i]), room[i]));
  EXPECT_LT(worst, 1e-3);
}

TEST(FitCheck, AFitThatMovesOnWhenStartedAgainIsUnstable) {
  const std::vector<Vec3> room = scan_room(1);
  const BucketGrid grid(room);
  const FitCheck same = check_fit(room, grid, {}, {}, 0.8f);
  EXPECT_EQ(std::tuple(same.on_reference, same.restart_shift, same.trusted()), std::tuple(1.0f, 0.0f, true));
  EXPECT_GT(same.holding, 0.99);
  EXPECT_NEAR(same.spacing, 1 / std::sqrt(900.0f) / 2, 0.01f) << "the nearest of points strewn at 900 per m²";

  const FitCheck moved_on = check_fit(room, grid, {}, {.translation = {0, 4 * same.spacing, 0}}, 0.8f);
  EXPECT_NEAR(moved_on.restart_shift, 4 * same.spacing, 1e-5);
  EXPECT_FALSE(moved_on.stable() || moved_on.trusted());
}

// Whatever builds a check without running it, or runs it on too little to judge, leaves the fit untrusted.
TEST(FitCheck, AFitThatWasNeverJudgedIsNotTrusted) {
  const std::vector<Vec3> room = scan_room(1);
  const std::vector<Vec3> few(room.begin(), room.begin() + 10);
  const BucketGrid grid(room);
  Progress progress;
  const auto checked = [&](std::span<const Vec3> moving, const RigidTransform& start) {
    return register_and_check(moving, room, start, {}, progress).value().check;
  };
  const std::pair<std::string_view, FitCheck> cases[] = {
      {"built and never run", FitCheck{}},
      {"run on ten samples", check_fit(few, grid, {}, {}, 0.8f)},
      {"a layer of two points", checked(std::span(room).first(2), {})},
      {"a layer too far off to pair", checked(room, {.translation = {0, 0, 500}})},
  };
  for (const auto& [name, check] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(check.trusted());
    EXPECT_FALSE(check.stable());
  }
}

// A fit of the given RMS, which passes its check or not.
CheckedRegistration fit_of(float rms, bool trusted) {
  CheckedRegistration fit{.registration = {.rms = rms, .converged = true}};
  if (trusted) fit.check = {.on_reference = 1, .holding = 1, .expected = 0.8f, .restart_shift = 0};
  return fit;
}

TEST(Registration, OfSeveralStartsTheFitThatPassesItsCheckAndThenTheClosestIsPreferred) {
  struct Case {
    std::string_view name;
    std::vector<CheckedRegistration> fits;
    std::optional<PreferredFit> preferred;
  };
  const Case cases[] = {
      {"one start", {fit_of(0.05f, false)}, PreferredFit{0, true}},
      {"clearly closer", {fit_of(0.010f, true), fit_of(0.004f, true)}, PreferredFit{1, true}},
      {"alike", {fit_of(0.004f, true), fit_of(0.005f, true)}, PreferredFit{0, false}},
      {"alike and neither passes", {fit_of(0.005f, false), fit_of(0.004f, false)}, PreferredFit{1, false}},
      {"the only one that passes, though less close",
       {fit_of(0.002f, false), fit_of(0.004f, true)},
       PreferredFit{1, true}},
      {"one that never paired", {fit_of(kInfinity, false), fit_of(0.004f, false)}, PreferredFit{1, true}},
      {"none that paired", {fit_of(kInfinity, false), fit_of(kInfinity, false)}, PreferredFit{0, false}},
      {"no start", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto preferred = preferred_fit(c.fits);
    ASSERT_EQ(preferred.has_value(), c.preferred.has_value());
    if (preferred) {
      EXPECT_EQ(std::pair(preferred->index, preferred->decisive), std::pair(c.preferred->index, c.preferred->decisive));
    }
  }
}

TEST(SplatMerge, RegisteredSplatsMoveAndTurn) {
  const SplatSet first = splats_at(scan_hills(0, 1), 1);
  SplatSet second = first;
  second.origin = {30, 0, 0};
  const Quat turned = kMotion.rotation * Quat(0.8f, 0.6f, 0, 0);
  std::ranges::fill(second.rotations, Vec4(turned.x, turned.y, turned.z, turned.w));
  for (Vec3& position : second.positions) position = kMotion.apply(position) - Vec3(second.origin);

  const auto output = align_and_merge_splats(first, second, {.samples = 2000}).value();
  ASSERT_EQ(output.merged.count, 2 * first.count);
  EXPECT_TRUE(output.registration && output.sh_dropped && output.merged.sh.empty() && output.merged.sh_degree == 0);
  EXPECT_LT(glm::distance(output.merged.positions.back(), first.positions.back()), 1e-3);
  EXPECT_LT(glm::distance(output.merged.rotations.back(), first.rotations.back()), 1e-3);
}

TEST(SplatMerge, HarmonicsSurviveOnlyAtOneDegree) {
  const SplatSet none;
  const SplatSet plain = splats_at({{1, 2, 3}}, 0);
  SplatSet shiny = splats_at({{0, 0, 0}}, 1);
  shiny.origin = {10, 0, 0};
  EXPECT_FALSE(merge_splat_sets({none, none}));

  const auto alike = merge_splat_sets({none, shiny, shiny}).value();
  EXPECT_EQ(std::tuple(alike.scene_count, alike.merged.sh.size(), alike.sh_dropped), std::tuple(2u, 18u, false));
  const auto mixed = merge_splat_sets({plain, shiny}).value();
  EXPECT_TRUE(mixed.sh_dropped && mixed.merged.sh.empty());
  EXPECT_EQ(mixed.merged.bounds_max, Vec3(10, 2, 3));
}

}  // namespace
}  // namespace qeb
