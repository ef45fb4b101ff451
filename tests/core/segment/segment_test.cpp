#include "core/segment/segment.h"

#include <set>

#include "core/grid/index_lists.h"
#include "core/scanned_interior.h"
#include "core/segment/seg_reps.h"
#include "core/shapes.h"
#include "support/support.h"

namespace qeb {
namespace {

constexpr SegParams kSmallScene{.target_reps = 15'000};

uint32_t label_near(Positions points, const Segmentation& segmentation, Vec3 place) {
  const auto nearest = std::ranges::min_element(points, {}, [&](Vec3 point) { return glm::distance(point, place); });
  return segmentation.labels[nearest - points.begin()];
}

TEST(Segment, ARoomFallsIntoItsSixFacesOnAnyNumberOfThreads) {
  auto points = test::Shapes{0.05f}.room({}, {5, 4, 3}).points;
  points.push_back({kNan, 0, 0});
  Progress progress;
  const Segmentation room = segment_with_retry(points, {}, kSmallScene, &progress);
  EXPECT_EQ(progress.done, 1000u);
  EXPECT_EQ(room.labels.back(), 0u);
  EXPECT_NEAR(room.largest_share, 20.0 / 94, 0.03);

  std::set<uint32_t> faces;
  for (const Vec3 centre : {Vec3(2, 2, 0), {2, 2, 3}, {0, 2, 1}, {5, 2, 1}, {2, 0, 1}, {2, 4, 1}}) {
    faces.insert(label_near(points, room, centre));
  }
  EXPECT_EQ(faces.size(), 6u);
  EXPECT_LE(room.count, 6u + 12u) << "an edge may stay a strip of its own";
  EXPECT_EQ(label_near(points, room, {0.5f, 0.5f, 0}), label_near(points, room, {4.5f, 3.5f, 0}));
  with_worker_count(1, [&] { EXPECT_TRUE(segment_with_retry(points, {}, kSmallScene).labels == room.labels); });
}

// The rings that a scanner 1.5 m above a floor lays on it, a degree of elevation apart and with a point every half
// degree along them, out to 5.6 m, with 1 cm of noise along the rays: there the rings lie eight times further apart
// than the points on them, and each ring alone is a line.
std::vector<Vec3> ringed_floor() {
  test::Random random;
  std::vector<Vec3> points;
  for (float elevation = -70; elevation <= -15; elevation += 1) {
    for (float azimuth = 0; azimuth < 360; azimuth += 0.5f) {
      const float down = to_radians(elevation);
      const Vec3 ray(std::cos(down) * std::cos(to_radians(azimuth)), std::cos(down) * std::sin(to_radians(azimuth)),
                     std::sin(down));
      points.push_back(Vec3(0, 0, 1.5f) + (1.5f / -ray.z + random.normal(0.01f)) * ray);
    }
  }
  return points;
}

TEST(Segment, AFloorInRingsIsOneSegmentAndNotCrumbs) {
  const std::vector<Vec3> points = ringed_floor();
  for (const SegParams& params : {kCoarseSegParams, kFineSegParams}) {
    const Segmentation floor = segment_with_retry(points, {}, params);
    const std::vector<uint32_t> sizes = count_labels(floor.labels, floor.count);
    EXPECT_GE(std::ranges::max(sizes), 0.97 * points.size()) << floor.count << " segments";
  }
}

// A scan of a room falls into its planes with either preset: most of the floor, the ceiling and each wall in one
// segment, a different one for each, and hardly any points left in crumbs, though the rings on the floor lie further
// apart at range than any fixed neighbourhood and the points on them are noisy.
TEST(Segment, AScannedRoomFallsIntoItsPlanes) {
  constexpr double kMostOfAPlane = 0.9;
  constexpr uint32_t kCrumbPoints = 30;
  constexpr double kMostInCrumbs = 0.05;
  const std::pair<const char*, test::Scan> scans[] = {{"hall", test::scanned_hall()},
                                                      {"L-shaped room", test::scanned_l_room()}};
  constexpr std::pair<test::Surface, const char*> kPlanes[] = {
      {test::Surface::Floor, "floor"}, {test::Surface::Ceiling, "ceiling"}, {test::Surface::Wall, "wall"}};
  for (const auto& [room, scan] : scans) {
    for (const auto& [preset, params] : {std::pair("coarse", kCoarseSegParams), {"fine", kFineSegParams}}) {
      SCOPED_TRACE(fmt::format("{}, {} preset", room, preset));
      const Segmentation segments = segment_with_retry(scan.points, {}, params);
      std::set<uint32_t> dominant;
      size_t planes = 0;
      for (const auto& [surface, name] : kPlanes) {
        for (const uint32_t face : scan.faces_of(surface)) {
          std::vector<uint32_t> on_face;
          for (size_t i = 0; i < scan.points.size(); ++i) {
            if (scan.faces[i] == face) on_face.push_back(segments.labels[i]);
          }
          const std::vector<uint32_t> sizes = count_labels(on_face, segments.count);
          const auto largest = std::ranges::max_element(sizes);
          EXPECT_GE(static_cast<double>(*largest) / on_face.size(), kMostOfAPlane)
              << "the " << name << " on face " << face << ", of " << on_face.size() << " points";
          dominant.insert(static_cast<uint32_t>(largest - sizes.begin()));
          ++planes;
        }
      }
      EXPECT_EQ(dominant.size(), planes) << "the planes share segments";

      const std::vector<uint32_t> sizes = count_labels(segments.labels, segments.count);
      const auto in_crumbs =
          std::ranges::count_if(segments.labels, [&](uint32_t label) { return sizes[label] < kCrumbPoints; });
      EXPECT_LE(static_cast<double>(in_crumbs) / scan.points.size(), kMostInCrumbs) << segments.count << " segments";
    }
  }
}

TEST(Segment, DegenerateCloudsGiveOneSegment) {
  EXPECT_EQ(segment_with_retry({}, {}, {}).count, 0u);
  for (const std::vector<Vec3>& points : {std::vector<Vec3>(1), std::vector(50, Vec3(7)), std::vector(3, Vec3(kNan))}) {
    const Segmentation segmentation = segment_with_retry(points, {}, {});
    EXPECT_EQ(segmentation.count, 1u);
    EXPECT_EQ(segmentation.labels, std::vector<uint32_t>(points.size()));
  }
}

// Whatever the cloud, the segmentation ends, labels every point below its count, and gives the same labels on one
// thread as on many: on a scan, where neighbourhoods are widened and small segments absorbed across gaps, as on clouds
// that a reader may hand it.
TEST(Segment, AnyCloudEndsInSegmentsThatNoThreadCountChanges) {
  const auto plane = test::Shapes{0.02f}.level({}, {4, 2}).points;
  std::vector<Vec3> outliers = plane;
  for (int i = 0; i < 8; ++i) outliers.push_back(Vec3(1e6f * static_cast<float>(i + 1), -3e5f, 2e5f * i));
  std::vector<Vec3> line;
  for (int i = 0; i < 100'000; ++i) line.push_back(Vec3(0.001f * i, 0.0005f * i, 0));
  std::vector<Vec3> far = plane;
  for (Vec3& point : far) point += Vec3(3e7f, -2e7f, 1e6f);
  std::vector<Vec3> duplicates;
  for (int i = 0; i < 1'000'000; ++i) duplicates.push_back(plane[i % 97 * 131 % plane.size()]);
  std::vector<Vec3> non_finite = plane;
  for (size_t i = 0; i < non_finite.size(); i += 7) non_finite[i] = Vec3(i % 2 ? kNan : kInfinity, 0, -kInfinity);
  const std::vector<Vec3> extremes = {Vec3(-3e38f), Vec3(3e38f), Vec3(0), Vec3(3e38f, -3e38f, 0)};
  const std::pair<const char*, std::vector<Vec3>> clouds[] = {
      {"a scanned hall", test::scanned_hall().points},
      {"two points", {Vec3(0), Vec3(1, 0, 0)}},
      {"all equal", std::vector(100'000, Vec3(1e4f, 2, 3))},
      {"a line", line},
      {"far from the origin", far},
      {"a plane and far outliers", outliers},
      {"millions of duplicates", duplicates},
      {"non-finite points", non_finite},
      {"the ends of the float range", extremes},
  };
  for (const auto& [name, points] : clouds) {
    for (const SegParams& params : {kCoarseSegParams, kFineSegParams}) {
      SCOPED_TRACE(name);
      const Segmentation segments = segment_with_retry(points, {}, params);
      ASSERT_EQ(segments.labels.size(), points.size());
      EXPECT_GE(segments.count, 1u);
      EXPECT_TRUE(std::ranges::all_of(segments.labels, [&](uint32_t label) { return label < segments.count; }));
      with_worker_count(1, [&] { EXPECT_TRUE(segment_with_retry(points, {}, params).labels == segments.labels); });
    }
  }
}

// The neighbours of a fit are at most every other representative, however many a caller allows.
TEST(Segment, AFitTakesAtMostEveryRepresentative) {
  const auto plane = test::Shapes{0.1f}.level({}, {2, 1}).points;
  for (const uint64_t most : {uint64_t{100'000'000'000}, std::numeric_limits<uint64_t>::max()}) {
    EXPECT_EQ(segment_with_retry(plane, {}, {.max_neighbours = most}).count, 1u) << most;
  }
}

TEST(Segment, GrowthStopsSeventyDegreesFromTheSeed) {
  const auto points = test::Shapes{0.02f}.tube({}, {0.5f, 0, 0}, 2, 0, 1.6f * kPi).points;
  const Segmentation segmentation = segment_points_plain(points, {.adaptive = false});
  EXPECT_GE(segmentation.count, 2u);
  EXPECT_GT(segmentation.largest_share, 0.3f);
  EXPECT_LT(segmentation.largest_share, 0.8f);
}

// Where one segment dominates, the fixed thresholds of the retry replace it only if they break it up into more
// segments. On a plane and on a gently noisy bend they do not, since noise no longer parts a surface; on a thin rough
// tube, whose normals scatter more than the fixed angle allows, they do.
TEST(Segment, TheRetryIsKeptOnlyIfItBreaksUpADominantSegment) {
  const SegParams params{.min_segment_reps = 1, .curvature = 0.01f};
  const SegParams tighter{.min_segment_reps = 1, .angle_deg = 9, .curvature = 0.01f, .adaptive = false};
  const auto rough_tube = [](float radius, float sweep, float noise) {
    test::Random random;
    auto points = test::Shapes{0.02f}.tube({}, {2, 0, 0}, radius, 0, sweep).points;
    for (Vec3& point : points) point += random.normal(noise) * glm::normalize(Vec3(0, point.y, point.z));
    return points;
  };
  const std::pair<std::vector<Vec3>, bool> cases[] = {{test::Shapes{0.02f}.level({}, {4, 2}).points, false},
                                                      {rough_tube(0.6f, 1, 0.007f), false},
                                                      {rough_tube(0.2f, 1.5f, 0.026f), true}};
  for (const auto& [points, kept] : cases) {
    const Segmentation first = segment_points_plain(points, params);
    const Segmentation second = segment_points_plain(points, tighter);
    ASSERT_GE(first.largest_share, 0.6f);
    ASSERT_EQ(second.largest_share < first.largest_share && second.count > first.count, kept);
    EXPECT_TRUE(segment_with_retry(points, {}, params).labels == (kept ? second : first).labels);
  }
}

TEST(Segment, ColourSplitsAPlaneOnlyWhenAsked) {
  const auto points = test::Shapes{0.02f}.level({}, {4, 2}).points;
  const auto colours = parallel_map(points.size(), [&](size_t i) { return Vec3(points[i].x < 2, 0, 0); });
  EXPECT_EQ(segment_points(points, colours, {}).count, 1u);
  const Segmentation split = segment_points(points, colours, {.use_colour = true});
  EXPECT_NE(label_near(points, split, {1, 1, 0}), label_near(points, split, {3, 1, 0}));
}

TEST(Segment, RoughSurfacesAreCoarsenedUpToTheCeiling) {
  test::Random random;
  std::vector<Vec3> points(60'000);
  for (Vec3& point : points) point = {random.uniform(0, 20), random.uniform(0, 20), random.uniform(0, 20)};
  EXPECT_GT(build_seg_reps(points, {}, {}, nullptr).iterations, 1u);
  EXPECT_EQ(build_seg_reps(points, {}, {.adaptive = false}, nullptr).iterations, 1u);
  const test::ScopedEnv ceiling("QEB_SEG_MAX_VOXEL", "0.01");
  EXPECT_EQ(build_seg_reps(points, {}, {}, nullptr).iterations, 1u);
}

// The trace, on for any value of the setting, writes one line per fit iteration and no more.
TEST(Segment, TheTraceHasALinePerIteration) {
  const auto plane = test::Shapes{0.05f}.level({}, {4, 2}).points;
  const test::ScopedEnv trace("QEB_SEG_DEBUG", "");
  testing::internal::CaptureStderr();
  segment_points_plain(plane, {.adaptive = false});
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::ranges::count(written, '\n'), 1) << written;
  EXPECT_TRUE(written.starts_with("[seg] iter=1 ")) << written;
}

}  // namespace
}  // namespace qeb
