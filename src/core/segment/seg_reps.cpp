#include "core/segment/seg_reps.h"

#include "base/env.h"
#include "base/log.h"
#include "core/grid/quantile.h"

namespace qeb {
namespace {

// At or below this median curvature a surface is smooth enough to segment.
constexpr float kSmoothCurvature = 0.035f;
constexpr float kCoarsening = 1.6f;
constexpr uint64_t kMaxIterations = 8;

SegReps fit_reps(VoxelSums sums, Vec3 origin, float cell, bool coloured, size_t max_neighbours) {
  SegReps fitted{{sums.centroids(), std::move(sums.cell_index), cell, origin}, kNeighbourhoodCells * cell};
  if (coloured) fitted.colours = sums.mean_colours();
  sums = {};
  fitted.rep_grid = voxel_point_lists(fitted.reps, fitted.radius);
  fitted.fits = fitted.rep_grid.map_points(
      LocalFit{}, [&](GridPoint rep) { return local_normal(fitted.rep_grid, rep, fitted.radius, max_neighbours); });
  auto curvatures = parallel_map(fitted.fits.size(), [&](size_t i) { return fitted.fits[i].curvature; });
  fitted.median_curvature = quantile(curvatures, 0.5f);
  return fitted;
}

}  // namespace

float seg_max_voxel() { return env::number("QEB_SEG_MAX_VOXEL", 0.5f, 0.05f, 10.0f); }

SegReps build_seg_reps(Positions points, std::span<const Vec3> colours, const SegParams& params, Progress* progress) {
  const bool coloured = params.use_colour && colours.size() == points.size();
  if (!coloured) colours = {};
  CellSearch search = search_cell_size(points, params.target_reps);
  VoxelSums sums = accumulate_voxels(points, colours, std::exchange(search.partition, {}));
  report(progress, SegMilestone::CellSearch);

  const size_t floor_reps = std::max<size_t>(20'000, search.target / 8);
  float cell = search.cell;
  for (uint64_t iteration = 1;; ++iteration) {
    SegReps fitted = fit_reps(std::move(sums), search.origin, cell, coloured, params.max_neighbours);
    fitted.iterations = iteration;
    if (env::is_set("QEB_SEG_DEBUG")) {
      log::plain("[seg] iter={} voxel={:.3f} reps={} med_curv={:.4f} ceiling={:.2f} floor={}", iteration, cell,
                 fitted.reps.size(), fitted.median_curvature, seg_max_voxel(), floor_reps);
    }
    const bool may_coarsen = params.adaptive && iteration < kMaxIterations && cell < seg_max_voxel() &&
                             fitted.reps.size() > floor_reps && cell < search.largest_extent / 4;
    if (fitted.median_curvature <= kSmoothCurvature || !may_coarsen) return fitted;
    fitted = {};
    cell *= kCoarsening;
    sums = accumulate_voxels(points, colours, search.origin, cell);
  }
}

}  // namespace qeb
