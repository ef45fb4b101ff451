#include "base/parallel_sort.h"
#include "core/grid/quantile.h"
#include "core/streetscape/model.h"

namespace qeb {
namespace {

// A larger cloud takes the mean, which needs no memory per point.
constexpr size_t kMaxPercentilePoints = 64'000'000;

std::vector<float> percentiles_75(Positions points, std::span<const float> intensities, const RepGrid& reps) {
  const IndexLists members = group_indices(reps_of_points(reps, points), reps.reps.size());
  std::vector<float> percentiles(members.size());
  parallel_chunks(members.size(), kDefaultChunkSize, [&](Chunk chunk) {
    std::vector<float> bucket;
    for (size_t rep = chunk.begin; rep < chunk.end; ++rep) {
      bucket.clear();
      for (const uint32_t i : members[rep]) {
        if (std::isfinite(intensities[i])) bucket.push_back(intensities[i]);
      }
      percentiles[rep] = quantile(bucket, 0.75f);
    }
  });
  return percentiles;
}

std::vector<float> maxima_or_means(Positions points, std::span<const float> intensities, const RepGrid& reps,
                                   bool maxima) {
  struct Tally {
    double sum = 0;
    uint32_t count = 0;
    float maximum = 0;
  };
  std::vector<Tally> tallies(reps.reps.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const auto rep = rep_index_at(reps, points[i]);
    if (!rep || !std::isfinite(intensities[i])) continue;
    Tally& tally = tallies[*rep];
    tally = {tally.sum + intensities[i], tally.count + 1, std::max(tally.maximum, intensities[i])};
  }
  return parallel_map(tallies.size(), [&](size_t rep) -> float {
    return maxima ? tallies[rep].maximum : tallies[rep].sum / std::max(tallies[rep].count, 1u);
  });
}

float full_scale(float brightest) {
  for (const float scale : {255, 4095, 65535}) {
    if (brightest <= scale) return scale;
  }
  return brightest;
}

}  // namespace

RepIntensities aggregate_intensity(Positions points, std::span<const float> intensities, const RepGrid& reps,
                                   IntensityMode mode) {
  const size_t count = reps.reps.size();
  const auto neutral = [&] { return RepIntensities{std::vector(count, 0.0f), std::vector(count, 0.5f)}; };
  if (intensities.size() != points.size() || count == 0) return neutral();

  auto raw = mode == IntensityMode::Percentile75 && points.size() <= kMaxPercentilePoints
                 ? percentiles_75(points, intensities, reps)
                 : maxima_or_means(points, intensities, reps, mode == IntensityMode::Maximum);
  std::vector<float> sorted = raw;
  parallel_sort(sorted, total_less);
  const float brightest = sorted[quantile_rank(count, 0.999f)];
  if (brightest <= 0) return neutral();

  auto rank = parallel_map(count, [&](size_t rep) {
    return static_cast<float>(std::ranges::lower_bound(sorted, raw[rep]) - sorted.begin()) / count;
  });
  return {std::move(raw), std::move(rank), sorted[count / 2], full_scale(brightest), true};
}

}  // namespace qeb
