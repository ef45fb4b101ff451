#include "core/measure/volume.h"

#include <numeric>

#include "base/parallel.h"

namespace qeb {
namespace {

constexpr double kMaxGridCells = 8e6;

// Each share of the points is binned into a grid of its own, as far as this many cells allow.
constexpr size_t kMaxPartialGrids = 16;
constexpr size_t kPartialCellBudget = 2'000'000;

// A grid finer than the data would leave cells empty and lose their share of the volume.
float cell_size_for(double area, uint64_t points_inside) {
  constexpr double kPointSpacingsPerCell = 1.8;
  constexpr double kMostCellsInside = 40'000;
  constexpr double kMinCellMetres = 0.01;
  constexpr double kMaxCellMetres = 10;
  const double spacing = std::sqrt(area / static_cast<double>(points_inside));
  const double wanted = std::max(kPointSpacingsPerCell * spacing, std::sqrt(area / kMostCellsInside));
  return static_cast<float>(std::clamp(wanted, kMinCellMetres, kMaxCellMetres));
}

uint64_t count_inside(const VolumeBoundary& boundary, PositionView points, size_t stride) {
  const auto counts = parallel_map_chunks(div_ceil(points.size(), stride), kDefaultChunkSize, [&](Chunk chunk) {
    uint64_t count = 0;
    for (size_t i = chunk.begin; i < chunk.end; ++i) count += boundary.encloses(points[i * stride]);
    return count;
  });
  return std::reduce(counts.begin(), counts.end());
}

// `plan` must lie within the grid's bounds.
size_t cell_at(const HeightGrid& grid, DVec2 plan) {
  const IVec2 place((plan - grid.min) / grid.cell_size);
  return std::min<size_t>(place.y, grid.rows - 1) * grid.columns + std::min<size_t>(place.x, grid.columns - 1);
}

void integrate(const HeightGrid& grid, VolumeFigures& volume) {
  const double cell_area = grid.cell_size * grid.cell_size;
  std::optional<size_t> highest;
  std::optional<size_t> lowest;
  for (size_t i = 0; i < grid.cells.size(); ++i) {
    if (grid.cells[i].count == 0) continue;
    const double height = grid.cells[i].mean();
    (height >= 0 ? volume.fill : volume.cut) += cell_area * std::abs(height);
    ++volume.cells;
    if (!highest || height > grid.cells[*highest].mean()) highest = i;
    if (!lowest || height < grid.cells[*lowest].mean()) lowest = i;
  }
  volume.net = volume.fill - volume.cut;
  volume.mean_height = volume.net / (cell_area * static_cast<double>(volume.cells));

  const auto extreme_at = [&](size_t cell) {
    const double height = grid.cells[cell].mean();
    return VolumeExtreme{volume.datum.position_at(grid.centre_of(cell), height), static_cast<float>(height)};
  };
  volume.peak = extreme_at(highest.value());
  volume.trough = extreme_at(lowest.value());
}

VolumeProfile profile_of(const HeightGrid& grid, DVec2 extent) {
  VolumeProfile profile;
  const bool along_columns = extent.x >= extent.y;
  profile.span = static_cast<float>(along_columns ? extent.x : extent.y);

  std::vector<HeightGrid::Cell> bins(profile.heights.size());
  for (size_t i = 0; i < grid.cells.size(); ++i) {
    if (grid.cells[i].count == 0) continue;
    auto& bin = bins[along_columns ? i % grid.columns * bins.size() / grid.columns
                                   : i / grid.columns * bins.size() / grid.rows];
    bin.sum += grid.cells[i].mean();
    ++bin.count;
  }
  for (size_t i = 0; i < bins.size(); ++i) {
    if (bins[i].count > 0) profile.heights[i] = static_cast<float>(bins[i].mean());
  }
  return profile;
}

}  // namespace

std::optional<HeightGrid> bin_heights(const VolumeBoundary& boundary, PositionView points, size_t stride,
                                      double cell_size) {
  const DVec2 size = glm::floor((boundary.max - boundary.min) / cell_size) + 1.0;
  if (!(size.x >= 1 && size.y >= 1 && size.x * size.y <= kMaxGridCells)) return std::nullopt;
  HeightGrid grid{boundary.min, cell_size, static_cast<size_t>(size.x), static_cast<size_t>(size.y)};
  grid.cells.resize(grid.columns * grid.rows);

  const size_t count = div_ceil(points.size(), stride);
  const size_t shares = std::clamp<size_t>(kPartialCellBudget / grid.cells.size(), 1, kMaxPartialGrids);
  const size_t share_size = std::max(div_ceil(count, shares), kDefaultChunkSize);
  const auto partial_grids = parallel_map_chunks(count, share_size, [&](Chunk share) {
    std::vector<HeightGrid::Cell> cells(grid.cells.size());
    for (size_t i = share.begin; i < share.end; ++i) {
      const Vec3 position = points[i * stride];
      if (!boundary.encloses(position)) continue;
      HeightGrid::Cell& cell = cells[cell_at(grid, boundary.datum.frame.plan(position))];
      cell.sum += boundary.datum.height_above(position);
      ++cell.count;
    }
    return cells;
  });
  for (const auto& cells : partial_grids) {
    for (size_t i = 0; i < cells.size(); ++i) {
      grid.cells[i].sum += cells[i].sum;
      grid.cells[i].count += cells[i].count;
    }
  }
  return grid;
}

VolumeFigures polygon_volume(std::span<const Vec3> polygon, PositionView points, size_t stride, Vec3 up,
                             VolumeBase base) {
  if (polygon.size() < 3) return {};
  const VolumeBoundary boundary(polygon, up, base);
  if (!(boundary.area > 0)) return {};

  VolumeFigures volume{
      .area = boundary.area, .points_inside = count_inside(boundary, points, stride), .datum = boundary.datum};
  if (volume.points_inside == 0) return volume;
  volume.cell = cell_size_for(volume.area, volume.points_inside);
  if (const auto grid = bin_heights(boundary, points, stride, volume.cell)) {
    integrate(*grid, volume);
    volume.profile = profile_of(*grid, boundary.max - boundary.min);
  }
  return volume;
}

float volume_coverage(const VolumeFigures& volume) {
  if (!(volume.area > 0 && volume.cell > 0)) return 0;
  const double cells_inside = std::max(volume.area / (double{volume.cell} * volume.cell), 1.0);
  return static_cast<float>(std::min(static_cast<double>(volume.cells) / cells_inside, 1.0));
}

}  // namespace qeb
