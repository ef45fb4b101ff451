#pragma once

#include <functional>

#include "core/analyze/registration.h"
#include "core/data/splat_set.h"

namespace qeb {

using SplatMergeSettings = RegistrationSettings;

struct SplatMergeOutput {
  SplatSet merged;  // On the origin of the first capture that has splats.
  std::optional<Registration> registration;
  uint64_t scene_count = 0;  // The captures that had splats.
  bool sh_dropped = false;   // Whether a capture lost its higher-order spherical harmonics.
};

// Joins captures where they lie; none when all are empty. Spherical harmonics survive only if every capture has them
// to the same degree.
std::optional<SplatMergeOutput> merge_splat_sets(std::vector<std::reference_wrapper<const SplatSet>> sets);

// Registers the second capture's centres onto the first's, moves and turns its splats, and joins the two without
// spherical harmonics. With an empty capture it is merge_splat_sets.
std::optional<SplatMergeOutput> align_and_merge_splats(const SplatSet& first, const SplatSet& second,
                                                       const SplatMergeSettings& settings);

}  // namespace qeb
