#include "core/analyze/registration.h"

namespace qeb {
namespace {

constexpr size_t kMinPairs = 3;

std::vector<Vec3> take_samples(PositionView moving, const RigidTransform& seed, uint64_t wanted) {
  const size_t stride = std::max<size_t>(moving.size() / std::max<uint64_t>(wanted, 1), 1);
  return parallel_map(div_ceil(moving.size(), stride), [&](size_t i) { return seed.apply(moving[i * stride]); });
}

float final_pairing_distance(const BucketGrid& reference, const RegistrationSettings& settings) {
  constexpr float kShareOfExtent = 0.02f;
  return std::max(settings.max_distance.value_or(kShareOfExtent * max_component(reference.bounds().size())), 1e-6f);
}

// The pairing distance starts eight times as wide and narrows over the first third of the iterations.
float pairing_widening(uint64_t iteration, uint64_t limit) {
  const float narrowing_iterations = std::max(limit / 3.0f, 1.0f);
  return std::exp2(3 * (1 - std::min(iteration / narrowing_iterations, 1.0f)));
}

std::span<PointPair> closest_share(std::span<PointPair> pairs, float overlap) {
  const auto kept = std::max(saturate_cast<size_t>(pairs.size() * std::clamp(overlap, 0.05f, 1.0f)), kMinPairs);
  if (kept >= pairs.size()) return pairs;
  std::ranges::nth_element(pairs, pairs.begin() + kept, total_less, &PointPair::distance);
  return pairs.first(kept);
}

float rms_distance(std::span<const PointPair> pairs) {
  double sum = 0;
  for (const PointPair& pair : pairs) sum += double{pair.distance} * pair.distance;
  return static_cast<float>(std::sqrt(sum / pairs.size()));
}

void iterate(Registration& result, std::vector<Vec3> samples, const BucketGrid& reference,
             const RegistrationSettings& settings, Progress& progress) {
  const uint64_t limit = std::max<uint64_t>(settings.iterations, 1);
  const float pairing_distance = final_pairing_distance(reference, settings);
  while (result.iterations < limit && !result.converged && !progress.cancelled()) {
    progress.advance_to(progress.total * result.iterations / limit);
    auto pairs = par_match_pairs(samples, reference, pairing_distance * pairing_widening(result.iterations, limit));
    const auto used = closest_share(pairs, settings.overlap);
    const auto step = rigid_fit(used);
    if (!step) return;

    for (Vec3& sample : samples) sample = step->apply(sample);
    static_cast<RigidTransform&>(result) = result.then(*step);
    const float previous = std::exchange(result.rms, rms_distance(used));
    result.converged =
        std::isfinite(previous) && std::abs(previous - result.rms) <= std::max(previous, 1e-9f) * settings.tolerance;
    result.inlier_fraction = static_cast<float>(pairs.size()) / samples.size();
    ++result.iterations;
  }
}

}  // namespace

std::vector<PointPair> par_match_pairs(std::span<const Vec3> samples, const BucketGrid& grid, float max_distance) {
  constexpr size_t kSamplesPerTask = 1024;
  const float reach = std::nextafter(max_distance, kInfinity);
  const auto partners =
      parallel_map(samples.size(), [&](size_t i) { return grid.nearest(samples[i], reach); }, kSamplesPerTask);
  std::vector<PointPair> pairs;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (const auto& partner = partners[i])
      pairs.push_back({samples[i], grid.position(partner->slot), std::sqrt(partner->distance_squared)});
  }
  return pairs;
}

std::optional<Registration> register_points(PositionView moving, PositionView reference, const RigidTransform& seed,
                                            const RegistrationSettings& settings, Progress& progress) {
  Registration result{seed};
  progress.total = Progress::kPerMille;
  if (moving.size() >= kMinPairs && reference.size() >= kMinPairs)
    iterate(result, take_samples(moving, seed, settings.samples), build_bucket_grid(reference), settings, progress);
  progress.advance_to(progress.total);
  progress.finished = true;
  return progress.cancelled() ? std::nullopt : std::optional(result);
}

}  // namespace qeb
