#pragma once

// The two stages of `segment_points`.

#include "core/grid/rep_grid.h"
#include "core/segment/normals.h"
#include "core/segment/segment.h"

namespace qeb {

// The representatives of a cloud with their local plane fits and the links along which segments grow. Each
// representative's neighbourhood holds its `max_neighbours` nearest others, so that its reach follows the local
// spacing, and is widened where those lie along a line, as on one ring of a rotating scanner, until it spans the
// surface.
struct SegReps : RepGrid {
  // Of every representative, the nearest in each of six directions around its normal.
  static constexpr size_t kLinks = 6;

  std::vector<Vec3> colours;  // Empty when colours take no part.
  // Where `lines` has a 1 the neighbourhood stays a line however wide, as on a wire, and the fit's normal is the
  // line's direction instead. Its curvature is that of its neighbourhood as it lies, unweighted.
  std::vector<LocalFit> fits;
  std::vector<uint8_t> lines;
  std::vector<uint32_t> links;  // `kLinks` per representative, nearest first, padded with kNoIndex.
  float median_curvature = 0;
  float noise = 0;          // The median distance of a representative from its fitted plane.
  float typical_reach = 0;  // The median distance of the furthest neighbour in a fit, of a sample.
  uint64_t iterations = 0;

  // The length of the longest link of a representative; 0 for one without links.
  float longest_link(uint32_t rep) const;

  template <class Visit>
  void for_each_neighbour(uint32_t rep, Visit&& visit) const {
    for (const uint32_t other : std::span(links).subspan(size_t{rep} * kLinks, kLinks)) {
      if (other == kNoIndex) return;
      visit(other);
    }
  }
};

// With `adaptive`, coarsens the cell for as long as the surface looks rough.
SegReps build_seg_reps(Positions points, std::span<const Vec3> colours, const SegParams& params, Progress* progress);

// A segment label per representative.
struct RepSegments {
  std::vector<uint32_t> labels;
  size_t count = 0;
  float largest_share = 0;
};

RepSegments segment_reps(const SegReps& reps, const SegParams& params, Progress* progress);

// Every point takes the segment of its cell's representative.
Segmentation label_points(Positions points, const RepGrid& grid, RepSegments segments, Progress* progress);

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
