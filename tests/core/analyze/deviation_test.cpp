#include "core/analyze/deviation.h"

#include "support/clouds.h"

namespace qeb {
namespace {

Vec3 random_vector(test::Random& random, float sigma) {
  return {random.normal(sigma), random.normal(sigma), random.normal(sigma)};
}

// From the midst of the reference out to a hundred kilometres.
std::vector<Vec3> near_and_far_queries() {
  test::Random random(7);
  std::vector<Vec3> queries;
  for (int i = 0; i < 300; ++i) queries.push_back(random_vector(random, std::pow(10.0f, i % 6)));
  return queries;
}

TEST(Deviation, PointDistancesEqualBruteForce) {
  auto reference = test::clustered_cloud(5000).points;
  reference.insert(reference.end(), 100, reference.front());
  reference.push_back({{kNan, 0, 0}});
  const auto queries = near_and_far_queries();
  for (const bool with_stray : {false, true}) {
    if (with_stray) reference.push_back({{1e6f, 0, 0}});
    Progress progress;
    const auto distances = compare_with_cloud(queries, reference, 1, progress).value().distances;
    EXPECT_EQ(progress.fraction(), 1);
    for (size_t i = 0; i < queries.size(); ++i) {
      float nearest = kInfinity;
      for (const PackedPoint& point : reference) nearest = std::min(nearest, glm::distance(point.pos, queries[i]));
      ASSERT_EQ(distances[i], nearest);
    }
  }
}

TEST(Deviation, ReorderedQueriesKeepTheirPlaces) {
  const auto measured = test::clustered_cloud(250'000).points;
  const std::vector<Vec3> reference{{-50, -50, 0}, {50, 50, 0}};
  Progress progress;
  const auto distances = compare_with_cloud(measured, reference, 1, progress).value().distances;
  for (size_t i = 0; i < measured.size(); ++i) {
    const Vec3 point = measured[i].pos;
    ASSERT_EQ(distances[i], std::min(glm::distance(point, reference[0]), glm::distance(point, reference[1])));
  }
}

TEST(Deviation, DistanceToATriangleIsToItsFaceEdgeOrCorner) {
  const Triangle flat{{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}};
  const Triangle segment{{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}};
  const std::tuple<Triangle, Vec3, float> cases[] = {{flat, {1, 1, -3}, 9},   {flat, {3, 3, 1}, 3},
                                                     {flat, {-3, -4, 0}, 25}, {flat, {2, -1, 1}, 2},
                                                     {segment, {1, 2, 0}, 4}, {{}, {1, 2, 2}, 9}};
  for (const auto& [triangle, point, squared] : cases)
    EXPECT_FLOAT_EQ(distance_squared_to_triangle(point, triangle), squared);
}

TEST(Deviation, TriangleDistancesEqualBruteForce) {
  test::Random random;
  std::vector<Vec3> positions;
  std::vector<uint32_t> indices;
  for (int triangle = 0; triangle < 400; ++triangle) {
    const Vec3 centre = random_vector(random, 20);
    for (int corner = 0; corner < 3; ++corner) {
      indices.push_back(positions.size());
      positions.push_back(centre + random_vector(random, triangle % 50 == 0 ? 30 : 1));
    }
  }
  const auto queries = near_and_far_queries();
  Progress progress;
  const auto distances = compare_with_mesh(queries, positions, indices, 1, progress).value().distances;
  for (size_t i = 0; i < queries.size(); ++i) {
    float nearest = kInfinity;
    for (size_t k = 0; k < positions.size(); k += 3) {
      const Triangle triangle{positions[k], positions[k + 1], positions[k + 2]};
      nearest = std::min(nearest, distance_squared_to_triangle(queries[i], triangle));
    }
    ASSERT_FLOAT_EQ(distances[i], std::sqrt(nearest));
  }
}

TEST(Deviation, AnEmptyReferenceGivesZerosAndACancelNothing) {
  const auto queries = near_and_far_queries();
  Progress progress;
  EXPECT_EQ(compare_with_cloud(queries, std::vector<Vec3>(), 1, progress)->distances, std::vector<float>(300));
  EXPECT_EQ(compare_with_mesh(queries, queries, {}, 1, progress)->distances, std::vector<float>(300));
  progress.cancel = true;
  EXPECT_FALSE(compare_with_cloud(queries, queries, 1, progress));
}

TEST(Deviation, StatisticsLeaveOutWhatIsNotFinite) {
  std::vector<float> distances{kNan, kInfinity};
  EXPECT_EQ(deviation_stats(distances, 1).max, 0);
  for (int i = 999; i >= 0; --i) distances.push_back(i);
  const DeviationStats stats = deviation_stats(distances, 249);
  EXPECT_EQ(std::tuple(stats.count, stats.min, stats.max, stats.mean, stats.p95, stats.within),
            std::tuple(1000u, 0.0f, 999.0f, 499.5f, 950.0f, 0.25f));
  EXPECT_NEAR(stats.rms, 576.917, 1e-3);
}

}  // namespace
}  // namespace qeb
