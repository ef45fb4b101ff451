#include "core/streetscape/terrain.h"

#include "base/parallel.h"
#include "core/grid/plan_rect.h"
#include "core/grid/quantile.h"

namespace qeb {
namespace {

constexpr double kMaxRasterCells = 16'000'000;
constexpr size_t kCellsPerTask = 256;

// A value for every cell of a rectangle of the plan.
struct Raster : PlanRect {
  std::vector<float> values = std::vector(count(), kInfinity);

  float& operator[](IVec2 place) { return values[index(place)]; }
  float operator[](IVec2 place) const { return values[index(place)]; }

  // A quantile of the finite values up to `reach` cells from a place.
  float quantile_around(IVec2 place, int reach, float fraction) const {
    const IVec2 low = glm::max(place - reach, 0);
    const IVec2 high = glm::min(place + reach, size - 1);
    std::vector<float> window;
    for (int y = low.y; y <= high.y; ++y) {
      for (int x = low.x; x <= high.x; ++x) {
        if (const float value = (*this)[{x, y}]; std::isfinite(value)) window.push_back(value);
      }
    }
    return quantile(window, fraction);
  }
};

// For every cell the chamfer distance to its nearest seed, and that seed's height.
struct NearestSeeds {
  Raster distance;
  Raster height = distance;
};

// One chamfer sweep: `direction` is +1 to run forward through the rows and -1 to run back.
void propagate_seeds(NearestSeeds& seeds, float cell, int direction) {
  const float diagonal = 1.4142135f * cell;
  const std::pair<IVec2, float> steps[] = {{{-1, 0}, cell}, {{0, -1}, cell}, {{-1, -1}, diagonal}, {{1, -1}, diagonal}};
  const IVec2 size = seeds.distance.size;
  for (int row = 0; row < size.y; ++row) {
    for (int column = 0; column < size.x; ++column) {
      const IVec2 place = direction > 0 ? IVec2(column, row) : size - 1 - IVec2(column, row);
      for (const auto& [offset, length] : steps) {
        const IVec2 from = place + direction * offset;
        if (!seeds.distance.contains(from) || seeds.distance[place] <= seeds.distance[from] + length) continue;
        seeds.distance[place] = seeds.distance[from] + length;
        seeds.height[place] = seeds.height[from];
      }
    }
  }
}

// The lowest cell of all is always a seed, so the surface has a height everywhere.
Raster seeded_surface(const GroundGrid& lowest, PlanRect rect, const TerrainSettings& settings) {
  constexpr float kLowQuantile = 0.2f;
  const auto keys = lowest.cells.keys();
  Raster low{rect};
  for (size_t i = 0; i < keys.size(); ++i) low[low.place_of(keys[i])] = lowest.heights[i];

  NearestSeeds seeds{{rect}};
  const auto test_seed = [&](size_t i) {
    const IVec2 place = low.place_of(keys[i]);
    if (low[place] > low.quantile_around(place, settings.window, kLowQuantile) + settings.tolerance) return;
    seeds.distance[place] = 0;
    seeds.height[place] = low[place];
  };
  parallel_for(keys.size(), test_seed, kCellsPerTask);
  propagate_seeds(seeds, settings.cell, 1);
  propagate_seeds(seeds, settings.cell, -1);

  parallel_for(low.values.size(), [&](size_t i) {
    seeds.height.values[i] += std::min(seeds.distance.values[i] * settings.slope, settings.rise);
  });
  return std::move(seeds.height);
}

}  // namespace

GroundGrid street_terrain(Positions reps, Vec3 up, const TerrainSettings& settings) {
  GroundGrid ground = build_ground_grid(reps, up, settings.cell);
  const auto occupied = ground.cells.keys();
  DBounds plan;
  for (const CellKey key : occupied) plan.add(key);
  const DVec2 size = plan.size() + 1.0;
  if (plan.empty() || size.x * size.y > kMaxRasterCells) return ground;
  const Raster surface = seeded_surface(ground, {plan.min, size}, settings);

  // Only the cells next to an occupied one are ever looked up.
  ground.cells = cells_beside(surface, occupied.size(), [&](size_t i) { return surface.place_of(occupied[i]); });
  ground.heights = parallel_map(ground.cells.size(), [&](size_t i) {
    return surface.quantile_around(surface.place_of(ground.cells.keys()[i]), 1, 0.5f);
  });
  ground.interpolate = true;
  return ground;
}

}  // namespace qeb
