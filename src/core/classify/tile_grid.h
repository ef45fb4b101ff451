#pragma once

// Cuts a large cloud into rectangles of its plan, each taken together with a margin (the halo) of its neighbours.

#include "base/progress.h"
#include "core/grid/cell_index.h"
#include "core/scene/up_axis.h"
#include "core/store/point.h"

namespace qeb {

struct TileSettings {
  uint64_t points_per_tile = 12'000'000;
  float halo = 4;       // Metres.
  float voxel = 0.15f;  // Metres; with the representatives wanted, it bounds a tile's area.
};

// From QEB_TILE_PTS, QEB_TILE_HALO and QEB_TILE_VOXEL.
TileSettings tile_settings();

struct TileGrid {
  DVec2 origin;
  DVec2 tile_size;
  IVec2 counts;  // Columns and rows.

  // Column and row. The outermost tiles reach outwards without end, so every position has exactly one.
  IVec2 tile_at(DVec2 position) const;
};

// About square tiles that keep within both the points of the settings and the area of `target_reps` voxels.
TileGrid plan_tiles(const Bounds& bounds, size_t point_count, uint64_t target_reps, const TileSettings& settings);

// The tile's own (core) points and then those of its halo, each in the order of the cloud.
struct TilePoints {
  std::vector<uint32_t> indices;
  std::vector<Vec3> positions;
  size_t core_count = 0;
};

// Visits, row by row, the tiles that have points of their own; a point that is not finite is in none. The tiles cut
// the plan of the display frame of `up`, in which the positions of a tile are given. Bounds that are not finite are
// taken from the points. Returns false if cancelled.
bool for_each_tile(Points points, Bounds bounds, UpAxis up, uint64_t target_reps, const TileSettings& settings,
                   Progress& progress, FunctionRef<void(const TilePoints&)> visit);

}  // namespace qeb
