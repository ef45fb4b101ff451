#pragma once

// How far the points of one cloud lie from a reference cloud or mesh. Distances are exact, unsigned and uncapped.

#include "base/progress.h"
#include "core/analyze/deviation_stats.h"
#include "core/analyze/triangle_index.h"

namespace qeb {

// Distances that are not finite are left out; without any, every figure is 0.
DeviationStats deviation_stats(std::span<const float> distances, float tolerance);

// One distance per query, NaN where the query is not finite or the index is empty. `progress` runs from 15 % to 100 %;
// once it is cancelled the remaining distances are left at 0.
std::vector<float> par_nearest_points(PositionView queries, const BucketGrid& grid, Progress& progress);
std::vector<float> par_nearest_triangles(PositionView queries, const TriangleIndex& index, Progress& progress);

struct Comparison {
  DeviationStats stats;
  std::vector<float> distances;  // One per measured point.
};

// The whole comparison, index included; none when cancelled. Against an empty reference every distance is 0.
std::optional<Comparison> compare_with_cloud(PositionView measured, PositionView reference, float tolerance,
                                             Progress& progress);
std::optional<Comparison> compare_with_mesh(PositionView measured, std::span<const Vec3> positions,
                                            std::span<const uint32_t> indices, float tolerance, Progress& progress);

}  // namespace qeb
