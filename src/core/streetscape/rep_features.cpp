#include "core/streetscape/rep_features.h"

#include "core/grid/quantile.h"

namespace qeb {
namespace {

constexpr float kWideRadiusMetres = 2;
constexpr float kMaxHeadroomMetres = 5;

struct Spread {
  float sum = 0;
  float squares = 0;

  void add(float value) {
    sum += value;
    squares += value * value;
  }
  float variance(float count) const { return std::max(squares / count - (sum / count) * (sum / count), 0.0f); }
};

void set_intensities(const StreetModel& model, GridPoint rep, StreetRepFeatures& features) {
  constexpr size_t kMaxListed = 64;
  const RepIntensities& intensity = model.intensity;
  features.intensity_own = features.near_intensity_p90 = intensity.rank[rep.index];
  if (!intensity.usable) return;
  features.intensity_log_ratio = std::log1p(intensity.raw[rep.index]) - std::log1p(intensity.median);
  features.intensity_norm = std::clamp(intensity.raw[rep.index] / intensity.scale, 0.0f, 1.0f);

  std::array<float, kMaxListed> listed;
  Spread ranks;
  size_t count = 0;
  model.near_grid.for_each_neighbour(rep, std::max(2.5f * model.reps.cell, 0.5f), [&](GridPoint other) {
    if (count < kMaxListed) listed[count] = intensity.rank[other.index];
    ranks.add(intensity.rank[other.index]);
    ++count;
  });
  if (count >= 1) features.near_intensity_p90 = quantile({listed.data(), std::min(count, kMaxListed)}, 0.9f);
  if (count >= 2) features.near_intensity_std = std::sqrt(ranks.variance(count));
}

void set_column(const StreetModel& model, Vec3 position, StreetRepFeatures& features) {
  const float height = features.height_above_ground;
  const auto column = column_at(model.column_index_05, position);
  features.column_low = column.front();
  features.column_high = column.back();
  features.column_span = column.back() - column.front();
  features.column_position = features.column_span > 0.001f ? (height - column.front()) / features.column_span : 1;
  features.column_log_count = std::log1p(static_cast<float>(column.size()));
  const auto above = std::ranges::upper_bound(column, height + 0.05f);
  features.headroom = above == column.end() ? kMaxHeadroomMetres : std::min(*above - height, kMaxHeadroomMetres);

  const auto count_under = [&](const ColumnIndex& index) {
    return static_cast<float>(column_count_between(index, position, height - 2, height - 0.2f));
  };
  const float straight_under = count_under(model.column_index_03);
  features.under_log_count = std::log1p(straight_under);
  features.under_ratio = straight_under / std::max(count_under(model.column_index_08), 1.0f);
}

// What the wide neighbourhood reads of a representative. It has thousands of members, so these lie in the grid's order.
struct WideSample {
  Vec3 frame_position;
  float height_above_ground;
  float intensity_rank;
  float verticality;
};

struct WideSums {
  float count = 0;
  float ledge_count = 0;
  float intensity = 0;
  Spread verticality;
  Spread along_axis1;
  Spread along_axis2;
  float plan_products = 0;

  // Plan positions are taken from the centre, or their squares would drown the variance.
  void add(const WideSample& other, const WideSample& centre) {
    const Vec2 offset = other.frame_position - centre.frame_position;
    const float aside_squared = length_squared(offset);
    const float drop = centre.height_above_ground - other.height_above_ground;
    ++count;
    ledge_count += (aside_squared >= 0.25f * 0.25f) & (aside_squared <= 0.9f * 0.9f) & (drop >= 0.3f) & (drop <= 3);
    intensity += other.intensity_rank;
    verticality.add(other.verticality);
    along_axis1.add(offset.x);
    along_axis2.add(offset.y);
    plan_products += offset.x * offset.y;
  }
};

WideSums sum_wide(const CellBlock& block, std::span<const WideSample> samples, size_t own) {
  const WideSample centre = samples[own];
  WideSums sums;
  for (const Run run : block) {
    for (size_t other = run.begin; other < run.end; ++other) {
      const float distance_squared = length_squared(samples[other].frame_position - centre.frame_position);
      if (distance_squared <= kWideRadiusMetres * kWideRadiusMetres && other != own) sums.add(samples[other], centre);
    }
  }
  return sums;
}

void set_wide(const WideSums& sums, StreetRepFeatures& features) {
  const float count = sums.count;
  features.ledge_log_count = std::log1p(sums.ledge_count);
  if (count >= 1) features.intensity_contrast = features.intensity_own - sums.intensity / count;
  if (count >= 2) features.verticality_std = std::sqrt(sums.verticality.variance(count));
  if (count < 3) return;

  const float a = sums.along_axis1.variance(count);
  const float b = sums.along_axis2.variance(count);
  const float c = sums.plan_products / count - (sums.along_axis1.sum / count) * (sums.along_axis2.sum / count);
  const float half_difference = std::hypot((a - b) / 2, c);
  features.extent_major = 2 * std::sqrt((a + b) / 2 + half_difference);
  features.extent_minor = 2 * std::sqrt(std::max((a + b) / 2 - half_difference, 0.0f));
}

}  // namespace

std::vector<StreetRepFeatures> street_rep_features_all(const StreetModel& model) {
  constexpr size_t kRepsPerTask = 256;
  const auto reps = model.wide_grid.points();
  const auto samples = parallel_map(reps.size(), [&](size_t slot) {
    const auto [position, rep] = reps[slot];
    const PointFeatures& own = model.features[rep];
    return WideSample{model.frame.coordinates(position), own.height_above_ground, model.intensity.rank[rep],
                      own.verticality};
  });

  std::vector<StreetRepFeatures> all(model.features.size());
  const auto describe = [&](size_t slot) {
    const GridPoint rep = reps[slot];
    StreetRepFeatures& features = all[rep.index] = {model.features[rep.index]};
    set_intensities(model, rep, features);
    set_column(model, rep.pos, features);
    set_wide(sum_wide(model.wide_grid.block_of(rep.index), samples, slot), features);
    features.height_norm = std::clamp((model.frame.height(rep.pos) - model.height_low) / model.height_span, 0.0f, 1.5f);
  };
  parallel_for(reps.size(), describe, kRepsPerTask);
  return all;
}

}  // namespace qeb
