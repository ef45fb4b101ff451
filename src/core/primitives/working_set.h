#pragma once

// What both kinds of decomposition begin and end with.

#include "core/primitives/decompose.h"

namespace qeb {

struct PrimWorkingSet : RepGrid {
  IndexLists adjacency;
  std::vector<uint32_t> point_rep;
  std::vector<uint32_t> rep_points;
  PrimSettings settings;
  Vec3 up;

  // How far a representative may lie from the plane of its region.
  float plane_tol() const { return std::max(0.25f * cell, 0.02f); }

  // An estimate of the distance between the cloud's points.
  float spacing() const;

  // A thinner cylinder would have less than a point in each of the 24 sectors that verify it.
  float min_radius() const { return std::max(3.82f * spacing(), 0.01f); }

  uint64_t component_cap() const;
};

// None without a finite point, or if cancelled.
std::optional<PrimWorkingSet> build_prim_working_set(Positions points, Vec3 up, const PrimSettings& settings,
                                                     const Progress& progress);

// The local shape around every representative, at two scales. The defaults stand for too few neighbours.
struct RepGeometry {
  struct Fine {
    Vec3 normal{0, 0, 1};
    float variation = 1;  // The smallest eigenvalue's share.
  };
  struct Coarse {
    Vec3 direction{0, 0, 1};
    float linearity = 0;
  };

  std::vector<Fine> fine;
  std::vector<Coarse> coarse;
};

RepGeometry compute_rep_geometry(const PrimWorkingSet& work);

// Components with only their kind and fit so far, and the component of every representative.
struct TypedComponents {
  std::vector<PrimComponent> components;
  std::vector<uint32_t> rep_component;
};

// A plane of one of the three kinds if the representatives are flat enough, else a cluster.
PrimComponent plane_or_cluster(const PrimWorkingSet& work, std::span<const uint32_t> members);

// Measures the components and makes the record, still without supers and the points' components. Takes the
// representatives and their counts out of `work`.
PrimDecomposition measure_components(PrimWorkingSet& work, TypedComponents typed);

// Sums up the supers that `groups` makes of the components.
void set_supers(PrimDecomposition& decomposition, SetNumbers groups);

}  // namespace qeb
