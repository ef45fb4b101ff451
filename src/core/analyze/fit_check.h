#pragma once

// What a registration can tell of its own result without knowing the truth. A fit that looks converged can still be
// wrong: two scans of a room turned against each other keep their floors and ceilings together, so most of the layer
// lies on the reference and the trimmed error is small, while the walls, which alone could fix the turn, are ignored.
// So the check asks, for every way the layer could still slide or turn, how much of what would resist that motion
// lies on the reference, and whether the fit stays where it is when it is started again from there (after Gelfand et
// al., "Geometrically stable sampling for the ICP algorithm", 2003).

#include <cmath>
#include <span>

#include "base/numeric.h"
#include "core/analyze/bucket_grid.h"
#include "core/analyze/rigid_transform.h"

namespace qeb {

// A check that was never run, or that had too little to judge, leaves its restart shift infinite, so the fit it
// describes is not trusted.
struct FitCheck {
  float spacing = 0;                // The typical distance between neighbouring reference points, in metres.
  float on_reference = 0;           // The share of the layer that the fit laid within a few spacings of the reference.
  float holding = 0;                // The least such share over the motions that the layer could still make.
  float expected = 0;               // The share that the overlap setting expects.
  float restart_shift = kInfinity;  // How far a restarted fit moved the layer further, RMS, in metres.
  float restart_limit = 0;          // The restart shift beyond which the fit is unstable, in metres.

  // A right fit lays at least this share of what the overlap setting expects onto the reference, and holds in every
  // direction at least this share of what it lays there.
  static constexpr float kLeastShare = 0.5f;

  bool covers() const { return on_reference >= kLeastShare * expected; }
  bool holds() const { return holding >= kLeastShare * on_reference; }
  bool stable() const { return restart_shift <= restart_limit; }
  // Whether the check was run on enough of the layer to judge it.
  bool judged() const { return std::isfinite(restart_shift); }
  bool trusted() const { return covers() && holds() && stable(); }
};

// The median distance between a reference point and its nearest distinct neighbour. Scans often hold each point twice.
float typical_spacing(const BucketGrid& reference);

// Judges `fit`, which brings `samples` of the layer onto the reference, and `restarted`, where the same registration
// ends when it starts from `fit`. `overlap` is the share of the layer expected on the reference.
FitCheck check_fit(std::span<const Vec3> samples, const BucketGrid& reference, const RigidTransform& fit,
                   const RigidTransform& restarted, float overlap);

}  // namespace qeb
