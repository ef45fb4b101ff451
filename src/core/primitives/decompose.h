#pragma once

#include "base/progress.h"
#include "core/primitives/decomposition.h"

namespace qeb {

struct PrimSettings {
  uint64_t max_reps = 4'000'000;
  uint64_t nmax = 1500;   // The least that the cap on components can be.
  uint64_t min_reps = 8;  // Of a component with an identity of its own.
  float voxel = 0.12f;    // Metres.
  float ang = 22;         // Degrees between the normals of a growing region,
  float merge_ang = 12;   // and of two regions that merge.
  uint32_t contact = 3;   // Pairs of touching representatives that a merge needs.
  float r_max = 1.5f;     // The largest radius of a cylinder, in metres.
  bool cylinders = true;
};

// From the QEB_PRIM_ variables.
PrimSettings prim_settings();

// Whether QEB_PRIM_DEBUG was set when this was first asked.
bool prim_debug_enabled();

// Fits planes and cylinders and sorts what is left into lines, clusters and residue. An `up` without a direction
// stands for +Z. None without a finite point, or if cancelled.
std::optional<PrimDecomposition> decompose_primitives(Positions points, Vec3 up, const PrimSettings& settings,
                                                      Progress& progress);

// Makes a component, and a super, of every connected run of one label. `labels` has an entry for every point, kNoIndex
// where it has none. None if no point has one, or if cancelled.
std::optional<PrimDecomposition> decompose_from_labels(Positions points, std::span<const uint32_t> labels, Vec3 up,
                                                       const PrimSettings& settings, Progress& progress);

}  // namespace qeb
