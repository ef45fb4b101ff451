#include "core/powerline/summary.h"

#include "core/grid/quantile.h"

namespace qeb {
namespace {

using F = PointFeatures;
using Feature = float PointFeatures::*;

constexpr Feature kAllFeatures[] = {&F::linearity,
                                    &F::linearity_wide,
                                    &F::planarity,
                                    &F::planarity_wide,
                                    &F::sphericity,
                                    &F::anisotropy,
                                    &F::omnivariance,
                                    &F::eigenentropy,
                                    &F::curvature_change,
                                    &F::verticality,
                                    &F::direction_verticality,
                                    &F::height_above_ground,
                                    &F::density_fine,
                                    &F::density_mid,
                                    &F::density_coarse,
                                    &F::height_range};

}  // namespace

SegmentSummary summarize_segment(std::span<const uint32_t> members, uint32_t point_count, Positions reps,
                                 std::span<const PointFeatures> features, const UpFrame& frame) {
  SegmentSummary summary{.log_point_count = std::log(static_cast<float>(std::max(point_count, 1u)))};
  if (members.empty()) return summary;

  // Summed in doubles: the ground is one segment of millions.
  std::array<double, std::size(kAllFeatures)> sums{};
  size_t linear_count = 0;
  Bounds box;
  for (const uint32_t rep : members) {
    for (size_t k = 0; k < sums.size(); ++k) sums[k] += features[rep].*kAllFeatures[k];
    linear_count += features[rep].linearity > 0.9f;
    summary.max_height_above_ground = std::max(summary.max_height_above_ground, features[rep].height_above_ground);
    box.add(frame.coordinates(reps[rep]));
  }
  for (size_t k = 0; k < sums.size(); ++k) summary.mean.*kAllFeatures[k] = sums[k] / members.size();
  summary.linear_share = static_cast<float>(linear_count) / members.size();
  summary.vertical_extent = box.size().z;
  summary.narrow_extent = std::min(box.size().x, box.size().y);
  summary.wide_extent = std::max(box.size().x, box.size().y);

  std::vector<float> values(members.size());
  const auto percentile90 = [&](Feature feature) {
    std::ranges::transform(members, values.begin(), [&](uint32_t rep) { return features[rep].*feature; });
    return quantile(values, 0.9f);
  };
  summary.p90 = {.linearity = percentile90(&F::linearity),
                 .planarity = percentile90(&F::planarity),
                 .sphericity = percentile90(&F::sphericity),
                 .direction_verticality = percentile90(&F::direction_verticality),
                 .verticality = percentile90(&F::verticality),
                 .height_range = percentile90(&F::height_range),
                 .height_above_ground = percentile90(&F::height_above_ground)};
  return summary;
}

RuleVerdict segment_rule_class(const SegmentSummary& summary) {
  using namespace powerline_class;
  const PointFeatures& mean = summary.mean;
  const auto& p90 = summary.p90;

  const bool level = p90.height_range < 0.4f && mean.planarity > 0.3f && mean.verticality < 0.25f;
  if (level && p90.height_above_ground < 0.6f) return {Ground};

  // A whole wire is thin by its wide neighbourhoods, since its near ones mostly hold too few points to have a shape;
  // a short piece of one may show it in its near ones.
  const bool thin =
      (p90.linearity > 0.85f && mean.linearity_wide > 0.6f) || (mean.linearity_wide > 0.85f && mean.planarity < 0.3f);
  const bool strung = p90.height_above_ground > 2 && p90.direction_verticality < 0.4f && p90.height_range < 0.6f;
  if (thin && strung) return {Pole, 1};
  if (thin && summary.vertical_extent > 3 && p90.direction_verticality > 0.6f) return {Pole};

  if (mean.sphericity > 0.12f || p90.height_range > 1.5f || (mean.density_mid > 2.5f && !thin)) return {Vegetation};
  return {mean.planarity > 0.5f ? Building : Other};
}

Classes segment_classes(std::span<const SegmentSummary> summaries, double cond_thresh) {
  return parallel_map(summaries.size(), [&](size_t i) -> uint8_t {
    const RuleVerdict verdict = segment_rule_class(summaries[i]);
    return verdict.conductor_score >= cond_thresh ? uint8_t{powerline_class::Powerline} : verdict.class_id;
  });
}

}  // namespace qeb
