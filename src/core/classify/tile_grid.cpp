#include "core/classify/tile_grid.h"

#include "base/env.h"
#include "base/parallel.h"
#include "core/grid/index_lists.h"

namespace qeb {
namespace {

// The points of every occupied tile.
struct TileBuckets {
  CellIndex tiles;
  IndexLists members;
};

TileBuckets bucket_points(Points points, UpAxis up, const TileGrid& grid) {
  CellPartition partition = partition_by_key(points.size(), [&](size_t i) {
    const Vec3 p = to_display(up, points[i].pos);
    return is_finite(p) ? std::optional(CellKey(grid.tile_at(p), 0)) : std::nullopt;
  });
  IndexLists members = group_indices(partition.cell_of, partition.cells.size());
  return {std::move(partition.cells), std::move(members)};
}

TilePoints gather_tile(Points points, UpAxis up, const TileGrid& grid, const TileBuckets& buckets, CellKey tile,
                       double halo) {
  const auto core = buckets.members[*buckets.tiles.find(tile)];
  TilePoints gathered{.indices = {core.begin(), core.end()}, .core_count = core.size()};

  const DVec2 low = grid.origin + DVec2(tile) * grid.tile_size - halo;
  const DVec2 high = grid.origin + (DVec2(tile) + 1.0) * grid.tile_size + halo;
  const auto in_halo = [&](uint32_t i) {
    const Vec3 p = to_display(up, points[i].pos);
    return low.x <= p.x && p.x < high.x && low.y <= p.y && p.y < high.y;
  };
  const IVec2 first = grid.tile_at(low);
  const IVec2 last = grid.tile_at(high);
  for (CellKey other(first, 0); other.y <= last.y; ++other.y) {
    for (other.x = first.x; other.x <= last.x; ++other.x) {
      const auto bucket = buckets.tiles.find(other);
      if (bucket && other != tile)
        std::ranges::copy_if(buckets.members[*bucket], std::back_inserter(gathered.indices), in_halo);
    }
  }
  std::sort(gathered.indices.begin() + gathered.core_count, gathered.indices.end());
  gathered.positions =
      parallel_map(gathered.indices.size(), [&](size_t k) { return to_display(up, points[gathered.indices[k]].pos); });
  return gathered;
}

}  // namespace

TileSettings tile_settings() {
  const TileSettings defaults;
  return {env::number("QEB_TILE_PTS", defaults.points_per_tile, 250'000, 60'000'000),
          env::number("QEB_TILE_HALO", defaults.halo, 0.5f, 100),
          env::number("QEB_TILE_VOXEL", defaults.voxel, 0.02f, 5)};
}

IVec2 TileGrid::tile_at(DVec2 position) const {
  const DVec2 in_tiles = (position - origin) / tile_size;
  return glm::clamp(IVec2(floor_cast<int32_t>(in_tiles.x), floor_cast<int32_t>(in_tiles.y)), IVec2(0), counts - 1);
}

TileGrid plan_tiles(const Bounds& bounds, size_t point_count, uint64_t target_reps, const TileSettings& settings) {
  const DVec2 extent = glm::max(DVec2(bounds.max) - DVec2(bounds.min), 0.001);
  const double voxel = std::max(settings.voxel, 0.01f);
  const double by_area = std::ceil(extent.x * extent.y / std::max(voxel * voxel * target_reps, 1.0));
  const double by_points = div_ceil(point_count, std::max<uint64_t>(settings.points_per_tile, 1));
  const double tiles = std::max({1.0, by_points, by_area});

  const double rows = std::max(std::ceil(std::sqrt(tiles / (extent.x / extent.y))), 1.0);
  const IVec2 counts(saturate_cast<int32_t>(std::ceil(tiles / rows)), saturate_cast<int32_t>(rows));
  return {bounds.min, extent / DVec2(counts), counts};
}

bool for_each_tile(Points points, Bounds bounds, UpAxis up, uint64_t target_reps, const TileSettings& settings,
                   Progress& progress, FunctionRef<void(const TilePoints&)> visit) {
  if (!bounds.finite()) bounds = bounds_of(points);
  const TileGrid grid = plan_tiles(to_display(up, bounds), points.size(), target_reps, settings);
  const TileBuckets buckets = bucket_points(points, up, grid);
  std::vector tiles(buckets.tiles.keys().begin(), buckets.tiles.keys().end());
  std::ranges::sort(tiles, {}, [](CellKey tile) { return std::pair(tile.y, tile.x); });

  for (size_t i = 0; i < tiles.size() && !progress.cancelled(); ++i) {
    visit(gather_tile(points, up, grid, buckets, tiles[i], settings.halo));
    progress.set_fraction(static_cast<float>(i + 1) / tiles.size());
  }
  return !progress.cancelled();
}

}  // namespace qeb
