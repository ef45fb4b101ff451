#include "core/analyze/registration.h"

#include <numeric>

#include "core/grid/rep_grid.h"

namespace qeb {
namespace {

constexpr size_t kMinPairs = 3;

std::vector<Vec3> take_samples(PositionView moving, const RigidTransform& seed, uint64_t wanted) {
  const size_t stride = std::max<size_t>(moving.size() / std::max<uint64_t>(wanted, 1), 1);
  return parallel_map(div_ceil(moving.size(), stride), [&](size_t i) { return seed.apply(moving[i * stride]); });
}

std::vector<Vec3> moved(std::span<const Vec3> points, const RigidTransform& motion) {
  return parallel_map(points.size(), [&](size_t i) { return motion.apply(points[i]); });
}

// The first sample in each cell of a grid that leaves about `wanted` of them.
std::vector<Vec3> evenly_spread(std::span<const Vec3> samples, size_t wanted) {
  const CellSearch search = search_cell_size(samples, wanted);
  std::vector<Vec3> spread;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (search.partition.cell_of[i] == spread.size()) spread.push_back(samples[i]);
  }
  return spread;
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

float clamped_overlap(float overlap) { return std::clamp(overlap, 0.05f, 1.0f); }

size_t kept_count(size_t pairs, float overlap) { return std::max(saturate_cast<size_t>(pairs * overlap), kMinPairs); }

// The `count` pairs with the smallest distances, in no particular order.
std::span<PointPair> closest(std::span<PointPair> pairs, size_t count) {
  if (count >= pairs.size()) return pairs;
  std::ranges::nth_element(pairs, pairs.begin() + count, total_less, &PointPair::distance);
  return pairs.first(count);
}

float rms_distance(std::span<const PointPair> pairs) {
  double sum = 0;
  for (const PointPair& pair : pairs) sum += double{pair.distance} * pair.distance;
  return static_cast<float>(std::sqrt(sum / pairs.size()));
}

float farthest(std::span<const PointPair> pairs) {
  return std::ranges::max(pairs, total_less, &PointPair::distance).distance;
}

// One run of fits until the RMS settles or the iteration limit is reached.
struct Stage {
  float overlap;   // The share of the pairs, nearest first, that each fit uses.
  bool narrowing;  // Whether the pairing distance starts wide and narrows.
};

struct StageEnd {
  bool fitted = false;        // False when the pairs or the fit gave out.
  bool left_out_far = false;  // Whether the last trim left out pairs farther than all those it kept.
};

// The samples as the fits so far have moved them, and the registration they add up to.
class Fitting {
 public:
  Fitting(const Registration& start, std::vector<Vec3> samples, const BucketGrid& reference,
          const RegistrationSettings& settings, uint64_t stages, Progress& progress)
      : result_(start),
        samples_(std::move(samples)),
        reference_(&reference),
        pairing_distance_(final_pairing_distance(reference, settings)),
        limit_(std::max<uint64_t>(settings.iterations, 1)),
        tolerance_(settings.tolerance),
        stages_(stages),
        progress_(&progress) {}

  const Registration& result() const { return result_; }

  StageEnd run(const Stage& stage) {
    result_.rms = kInfinity;
    result_.converged = false;
    StageEnd end;
    for (uint64_t k = 0; k < limit_ && !result_.converged && !progress_->cancelled(); ++k) {
      progress_->advance_to(progress_->total * result_.iterations / (limit_ * stages_));
      const float widening = stage.narrowing ? pairing_widening(k, limit_) : 1.0f;
      auto pairs = par_match_pairs(samples_, *reference_, pairing_distance_ * widening);
      const auto used = closest(pairs, kept_count(pairs.size(), stage.overlap));
      const auto step = rigid_fit(used);
      if (!step) return {};

      end = {.fitted = true, .left_out_far = used.size() < pairs.size() && farthest(pairs) > farthest(used)};
      for (Vec3& sample : samples_) sample = step->apply(sample);
      static_cast<RigidTransform&>(result_) = result_.then(*step);
      const float previous = std::exchange(result_.rms, rms_distance(used));
      result_.converged =
          std::isfinite(previous) && std::abs(previous - result_.rms) <= std::max(previous, 1e-9f) * tolerance_;
      result_.inlier_fraction = static_cast<float>(pairs.size()) / samples_.size();
      ++result_.iterations;
    }
    return end;
  }

  std::vector<PointPair> final_pairs() const { return par_match_pairs(samples_, *reference_, pairing_distance_); }

 private:
  Registration result_;
  std::vector<Vec3> samples_;
  const BucketGrid* reference_;
  float pairing_distance_;
  uint64_t limit_;
  float tolerance_;
  uint64_t stages_;
  Progress* progress_;
};

// Whether `refined` keeps its nearest pairs at least as close as `searched` does, over as many pairs as both keep: the
// trimmed error, compared between two positions.
bool fits_as_closely(const Fitting& refined, const Fitting& searched, float overlap) {
  auto refined_pairs = refined.final_pairs();
  auto searched_pairs = searched.final_pairs();
  const size_t count = std::min({kept_count(refined_pairs.size(), overlap), kept_count(searched_pairs.size(), overlap),
                                 refined_pairs.size(), searched_pairs.size()});
  return count > 0 && rms_distance(closest(refined_pairs, count)) <= rms_distance(closest(searched_pairs, count));
}

// The trimmed search can settle where the pairs it leaves out are the very ones that would pin the fit: a box-shaped
// room that slid along a wall keeps its floor, ceiling and side walls close and drops the end walls, a genuine minimum
// of the trimmed error at a wrong position. So when the trim left out pairs farther than those it kept, every pair
// within the pairing distance takes part until the fit settles again, which carries such a fit on towards the right
// position. The pairs beyond the overlap, such as those along the edge of a partial scan, pull it aside as well; a
// last trimmed run takes their pull out again. The refined position replaces the searched one only where its trimmed
// error is no larger: where much of the layer lies near the primary without overlapping it, as in two scans from
// different stations, the untrimmed fit can pull the layer away into a worse minimum. `runs`, for the progress, is how
// many times the caller iterates.
Registration iterate(const Registration& start, std::vector<Vec3> samples, const BucketGrid& reference,
                     const RegistrationSettings& settings, Progress& progress, uint64_t runs = 1) {
  constexpr uint64_t kStagesWithTrim = 3;
  const float overlap = clamped_overlap(settings.overlap);
  Fitting fitting(start, std::move(samples), reference, settings, runs * (overlap < 1 ? kStagesWithTrim : 1), progress);
  const StageEnd search = fitting.run({overlap, true});
  if (!search.fitted || !search.left_out_far || progress.cancelled()) return fitting.result();

  const Fitting searched = fitting;
  const bool refined = fitting.run({1, false}).fitted && fitting.run({overlap, false}).fitted;
  if (refined && fits_as_closely(fitting, searched, overlap)) return fitting.result();
  Registration kept = searched.result();
  kept.iterations = fitting.result().iterations;
  return kept;
}

// The registration of `samples` from `start` and its check, which fits once more from where the first fit ended.
// `runs` is for the progress: how many fits the caller may make in all.
CheckedRegistration checked_fit(const Registration& start, std::span<const Vec3> samples, const BucketGrid& reference,
                                const RegistrationSettings& settings, Progress& progress, uint64_t runs) {
  const float overlap = clamped_overlap(settings.overlap);
  CheckedRegistration checked{
      .registration = iterate(start, moved(samples, start), reference, settings, progress, runs),
      .check = {.expected = overlap}};
  const Registration& fit = checked.registration;
  if (fit.iterations > start.iterations && !progress.cancelled()) {
    const Registration restarted = iterate(fit, moved(samples, fit), reference, settings, progress, runs);
    checked.check = check_fit(samples, reference, fit, restarted, overlap);
  }
  return checked;
}

}  // namespace

std::optional<PreferredFit> preferred_fit(std::span<const CheckedRegistration> fits) {
  // Between two readings of one building, the wrong one leaves every wall that the building does not repeat exactly a
  // little apart: the closest fit settles the reading when it is closer than the next by this factor and these metres.
  constexpr float kDecisiveFitRatio = 1.5f;
  constexpr float kDecisiveFitMetres = 0.001f;
  if (fits.empty()) return std::nullopt;
  const auto rank = [&](size_t i) {
    return std::tuple(!fits[i].check.trusted(), total_order_key(fits[i].registration.rms), i);
  };
  std::vector<size_t> order(fits.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::ranges::sort(order, {}, rank);
  const CheckedRegistration& best = fits[order[0]];
  if (order.size() == 1) return PreferredFit{order[0], true};
  const CheckedRegistration& next = fits[order[1]];
  const bool clearly_closer = std::isfinite(best.registration.rms) &&
                              !(next.registration.rms < kDecisiveFitRatio * best.registration.rms + kDecisiveFitMetres);
  return PreferredFit{order[0], (best.check.trusted() && !next.check.trusted()) || clearly_closer};
}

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
    result =
        iterate(result, take_samples(moving, seed, settings.samples), build_bucket_grid(reference), settings, progress);
  progress.advance_to(progress.total);
  progress.finished = true;
  return progress.cancelled() ? std::nullopt : std::optional(result);
}

// The samples crowd where the scanner stood, since a scan is densest there, and a fit from a rough start can settle
// where little more than that patch of floor matches. A few thousand samples spread evenly weigh every surface by its
// area instead, and their fit settles from farther off. So when the first fit fails its check, the registration
// starts once more from where the evenly spread samples settle, and keeps that fit if it passes.
std::optional<CheckedRegistration> register_and_check(PositionView moving, PositionView reference,
                                                      const RigidTransform& seed, const RegistrationSettings& settings,
                                                      Progress& progress) {
  constexpr size_t kEvenSamples = 4096;
  constexpr uint64_t kRuns = 5;
  progress.total = Progress::kPerMille;
  CheckedRegistration checked{.registration = {seed}, .check = {.expected = clamped_overlap(settings.overlap)}};
  if (moving.size() >= kMinPairs && reference.size() >= kMinPairs) {
    const BucketGrid grid = build_bucket_grid(reference);
    const auto samples = take_samples(moving, {}, settings.samples);
    checked = checked_fit(Registration{seed}, samples, grid, settings, progress, kRuns);
    if (!checked.check.trusted() && !progress.cancelled()) {
      const auto spread = moved(evenly_spread(samples, kEvenSamples), seed);
      const Registration even = iterate(Registration{seed}, spread, grid, settings, progress, kRuns);
      auto again = checked_fit(even, samples, grid, settings, progress, kRuns);
      if (again.check.trusted()) checked = std::move(again);
    }
  }
  progress.advance_to(progress.total);
  progress.finished = true;
  return progress.cancelled() ? std::nullopt : std::optional(checked);
}

}  // namespace qeb
