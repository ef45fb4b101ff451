#pragma once

// The two stages of `segment_points`.

#include "core/grid/rep_grid.h"
#include "core/segment/normals.h"
#include "core/segment/segment.h"

namespace qeb {

// The representatives of a cloud with their local plane fits.
struct SegReps : RepGrid {
  float radius = 0;           // Of every neighbourhood, and the cell of `rep_grid`.
  std::vector<Vec3> colours;  // Empty when colours take no part.
  VoxelGrid rep_grid;
  std::vector<LocalFit> fits;
  float median_curvature = 0;
  uint64_t iterations = 0;

  template <class Visit>
  void for_each_neighbour(uint32_t rep, Visit&& visit) const {
    rep_grid.for_each_neighbour({reps[rep], rep}, radius, [&](GridPoint other) { visit(other.index); });
  }
};

// With `adaptive`, coarsens the cell for as long as the surface looks rough.
SegReps build_seg_reps(Positions points, std::span<const Vec3> colours, const SegParams& params, Progress* progress);

Segmentation label_segments(Positions points, const SegReps& reps, const SegParams& params, Progress* progress);

// The mean angle in radians between a representative's normal and those of its neighbours.
float normal_variation_at(const SegReps& reps, uint32_t rep);

// Thousandths of a run, reached when the stage of that name has ended.
enum class SegMilestone {
  CellSearch = 150,
  Fits = 500,
  Thresholds = 550,
  Growth = 700,
  Absorption = 800,
  Labels = 1000
};

inline void report(Progress* progress, SegMilestone milestone) {
  if (progress) progress->done = std::to_underlying(milestone);
}

}  // namespace qeb
