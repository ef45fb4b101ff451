#pragma once

// The stages of `decompose_primitives` between the working set and the record.

#include "core/primitives/shape_fit.h"
#include "core/primitives/working_set.h"

namespace qeb {

// Smooth, nearly planar patches of representatives.
struct Regions {
  std::vector<uint32_t> rep_region;
  std::vector<RegionMoments> moments;
};

// Grows them from the flattest representatives, each along a plane that is refitted as it grows.
Regions grow_regions(const PrimWorkingSet& work, const RepGeometry& geometry);

struct RegionEdge {
  uint32_t a;  // Below `b`.
  uint32_t b;
  uint32_t contacts;  // Pairs of adjacent representatives.
};

// The pairs of groups that touch: the most contacts first, then by `a` and `b`.
std::vector<RegionEdge> region_adjacency(std::span<const uint32_t> rep_group, const IndexLists& adjacency);

struct AcceptedCylinder {
  CylinderFit fit;
  float residual;
  std::vector<uint32_t> regions;  // Ascending.
};

struct Cylinders {
  std::vector<AcceptedCylinder> accepted;
  CylinderTally tally;
};

// Growing cuts a cylinder into strips. This gathers the strips again and has the cloud's own points confirm each set.
Cylinders propose_cylinders(Positions points, const PrimWorkingSet& work, const RepGeometry& geometry,
                            const Regions& regions, std::span<const RegionEdge> edges);

// Fuses the regions of each cylinder and merges those that lie in one plane. Returns for every representative the
// lowest region of its group.
std::vector<uint32_t> merge_regions(const PrimWorkingSet& work, Regions regions, std::span<const RegionEdge> edges,
                                    std::span<const AcceptedCylinder> cylinders);

// Types the merged regions and keeps the largest and all cylinders. The others join a neighbour or become residue.
TypedComponents assemble_components(const PrimWorkingSet& work, std::vector<uint32_t> rep_root,
                                    std::span<const AcceptedCylinder> cylinders);

// Retypes elongated components as linear, then groups touching parallel planes and small clutter that lies together.
void build_supers(PrimDecomposition& decomposition, const IndexLists& adjacency);

}  // namespace qeb
