#pragma once

// Trimmed iterative closest point (Chetverikov et al., 2002), for layers and for splat captures. When the trim left
// out pairs within the pairing distance, the fit goes on with every such pair and is then trimmed again, and that
// position is kept where its trimmed error is no larger: a trimmed fit that dropped the pairs that pin it does not
// settle at a wrong position.

#include "base/progress.h"
#include "core/analyze/bucket_grid.h"
#include "core/analyze/fit_check.h"
#include "core/analyze/rigid_fit.h"

namespace qeb {

struct RegistrationSettings {
  std::optional<float> max_distance;  // The final pairing distance; without one, 2 % of the reference's longest side.
  uint64_t iterations = 60;  // For each of the trimmed search, the fit on every pair and the trimmed refinement.
  uint64_t samples = 50'000;
  float overlap = 0.8f;       // The share of the pairs, nearest first, that a trimmed fit uses; held to 0.05 to 1.
  float tolerance = 0.0001f;  // The relative change of the RMS that counts as converged.
};

// The transform maps the moving points, as they were given, onto the reference.
struct Registration : RigidTransform {
  float rms = kInfinity;      // Of the pairs that the last iteration used.
  float inlier_fraction = 0;  // The share of the samples that found a partner in it.
  uint64_t iterations = 0;    // In all.
  bool converged = false;     // Whether the RMS of the last run of fits settled within its iteration limit.
};

struct CheckedRegistration {
  Registration registration;
  FitCheck check;
};

// Of registrations from several starts, such as the readings of a building that repeats itself, the one to keep, and
// whether the others leave no doubt about it.
struct PreferredFit {
  size_t index;
  bool decisive;
};

// A fit that passes its check comes before one that does not, then the closest. The choice is decisive when it alone
// passes, or when the next fit is clearly less close; none without any fit.
std::optional<PreferredFit> preferred_fit(std::span<const CheckedRegistration> fits);

// Each sample that has a reference point within `max_distance`, with the nearest one, in the order of the samples.
std::vector<PointPair> par_match_pairs(std::span<const Vec3> samples, const BucketGrid& grid, float max_distance);

// Starts from `seed`, which is all that comes back when there is too little to pair. None when cancelled.
std::optional<Registration> register_points(PositionView moving, PositionView reference, const RigidTransform& seed,
                                            const RegistrationSettings& settings, Progress& progress);

// The same, then judged by `check_fit` after a second registration from where the first ended, which costs about as
// much again; a fit that fails is tried once more from an evenly spread sample of the layer. `converged` is that of
// the fit kept, and `iterations` count what led to it.
std::optional<CheckedRegistration> register_and_check(PositionView moving, PositionView reference,
                                                      const RigidTransform& seed, const RegistrationSettings& settings,
                                                      Progress& progress);

}  // namespace qeb
