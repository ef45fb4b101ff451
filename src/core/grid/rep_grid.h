#pragma once

// Voxel representatives ("reps"): the centroid of the points of each occupied cell. The analyses work on these, so
// that their cost follows the surface and not the point count. Points that are not finite have no representative.

#include "base/parallel.h"
#include "core/grid/cell_index.h"
#include "core/grid/index_lists.h"

namespace qeb {

struct CellSum {
  DVec3 sum{};
  uint32_t count = 0;
};

// Sums per occupied cell, in the order of the cells' first points.
struct VoxelSums {
  std::vector<CellSum> sums;
  std::vector<Vec3> colour_sums;  // All zero unless every point has a colour.
  CellIndex cell_index;

  std::vector<Vec3> centroids() const;
  std::vector<Vec3> mean_colours() const;
};

VoxelSums accumulate_voxels(Positions points, std::span<const Vec3> colours, const CellPartition& partition);
VoxelSums accumulate_voxels(Positions points, std::span<const Vec3> colours, Vec3 origin, float cell);

// A cell size that gives a cloud about a wanted number of representatives.
struct CellSearch {
  Vec3 origin;           // The minimum corner of the points.
  float largest_extent;  // At least 1e-4.
  size_t target;         // `target_reps`, raised to 4096 and held to the point count.
  float cell;
  CellPartition partition;
};

CellSearch search_cell_size(Positions points, size_t target_reps);

struct RepGrid {
  std::vector<Vec3> reps;
  CellIndex cell_index;  // Representative i belongs to cell i.
  float cell = 0;
  Vec3 origin{};
};

// `cell` is raised to 0.001, then grown by half, at most six times, until there are no more than `max_reps`.
RepGrid build_rep_grid(Positions points, float cell, size_t max_reps);

// A grid with the representative of each of the points that it was built from (kNoIndex for a point that is not
// finite), for a caller that hands results back to those points without looking each of them up.
struct RepGridOfPoints {
  RepGrid grid;
  LargeVector<uint32_t> rep_of;
};

RepGridOfPoints build_rep_grid_of_points(Positions points, float cell, size_t max_reps);

inline std::optional<uint32_t> rep_index_at(const RepGrid& grid, Vec3 position) {
  return is_finite(position) ? grid.cell_index.find(cell_key(grid.origin, grid.cell, position)) : std::nullopt;
}

// The representative of every point, or kNoIndex.
std::vector<uint32_t> reps_of_points(const RepGrid& grid, Positions points);

// For every point the value of its representative, or `fallback`.
template <class T>
void spread_to_points(const RepGrid& grid, const std::vector<T>& rep_values, std::type_identity_t<T> fallback,
                      Positions points, std::type_identity_t<std::span<T>> out) {
  parallel_for(points.size(), [&](size_t i) {
    out[i] = at_or(rep_values, rep_index_at(grid, points[i]).value_or(kNoIndex), fallback);
  });
}

// For every representative, those of the 26 cells around it, by rising x, then y, then z.
IndexLists rep_adjacency(const RepGrid& grid);

}  // namespace qeb
