#include "core/sgraph/plan_raster.h"

#include <queue>

#include "base/parallel.h"
#include "core/grid/raster.h"

namespace qeb {
namespace {

constexpr int kSlices = 8;
constexpr int kMinWallSlices = 6;
constexpr float kNearMetres = 0.5f;
constexpr float kOpenReachMetres = 2;

template <class Test>
PlanMask mask_where(const PlanGrid& grid, Test test) {
  return parallel_map(grid.size(), [&](size_t i) -> uint8_t { return test(i); });
}

// The free cells from which the edge of the plan can be reached.
PlanMask outside_of(const PlanGrid& grid, const PlanMask& wall) {
  const auto parts =
      label_raster_components(grid.width, grid.height, mask_where(grid, [&](size_t i) { return !wall[i]; }));
  std::vector<bool> reaches_edge(parts.count);
  const auto mark_with_opposite = [&](size_t on_edge) {
    for (const size_t i : {on_edge, grid.size() - 1 - on_edge}) {
      if (!wall[i]) reaches_edge[parts.labels[i]] = true;
    }
  };
  for (size_t x = 0; x < grid.width; ++x) mark_with_opposite(x);
  for (size_t y = 0; y < grid.height; ++y) mark_with_opposite(y * grid.width);
  return mask_where(grid, [&](size_t i) { return !wall[i] && reaches_edge[parts.labels[i]]; });
}

void divide_free_space(const PlanGrid& grid, const PlanMask& occupied, StoreyPlan& plan) {
  const PlanMask* const sources[] = {&plan.wall, &occupied, &plan.roofed};
  auto distances =
      parallel_map(3, [&](size_t i) { return distance_transform(grid.width, grid.height, grid.cell, *sources[i]); }, 1);
  plan.wall_distance = std::move(distances[0]);
  const std::vector<float>& scan_distance = distances[1];
  const std::vector<float>& roof_distance = distances[2];

  size_t scanned = 0;
  size_t under_roof = 0;
  for (size_t i = 0; i < grid.size(); ++i) {
    if (plan.wall[i] || scan_distance[i] > kNearMetres) continue;
    ++scanned;
    under_roof += roof_distance[i] <= kNearMetres;
  }
  const bool has_ceiling = 10 * under_roof > scanned;
  const PlanMask outside = has_ceiling ? mask_where(grid, [&](size_t i) { return roof_distance[i] > kNearMetres; })
                                       : outside_of(grid, plan.wall);
  plan.indoors = mask_where(grid, [&](size_t i) { return !plan.wall[i] && !outside[i]; });
  plan.outdoors =
      mask_where(grid, [&](size_t i) { return !plan.wall[i] && outside[i] && scan_distance[i] <= kOpenReachMetres; });
}

}  // namespace

std::array<uint32_t, 4> PlanGrid::neighbours(uint32_t index) const {
  const uint32_t row = width;
  const uint32_t x = index % row;
  return {x > 0 ? index - 1 : kNoIndex, x + 1 < row ? index + 1 : kNoIndex, index >= row ? index - row : kNoIndex,
          index + row < size() ? index + row : kNoIndex};
}

std::optional<StoreyPlan> rasterise_storey(const PlanGrid& grid, Positions placed, const Storey& storey) {
  // Walls are looked for clear of the floor and the ceiling.
  const float margin = std::clamp(0.12f * (storey.ceiling - storey.floor), 0.1f, 0.6f);
  const float low = storey.floor + margin;
  const float high = storey.ceiling - margin;
  if (!(low < high)) return std::nullopt;

  PlanMask occupied(grid.size());
  PlanMask slices(grid.size());
  StoreyPlan plan{.roofed = PlanMask(grid.size())};
  for (const Vec3 rep : placed) {
    const Vec2 place = (Vec2(rep) - grid.origin) / grid.cell;
    const size_t x = saturate_cast<size_t>(place.x);
    const size_t y = saturate_cast<size_t>(place.y);
    if (!is_finite(rep) || place.x < 0 || place.y < 0 || x >= grid.width || y >= grid.height) continue;
    const size_t i = x + grid.width * y;
    occupied[i] = true;
    if (rep.z > high) {
      plan.roofed[i] |= rep.z <= storey.ceiling + margin;
    } else if (rep.z >= low) {
      slices[i] |= 1 << std::min(saturate_cast<int>((rep.z - low) / (high - low) * kSlices), kSlices - 1);
    }
  }
  plan.wall = mask_where(grid, [&](size_t i) { return std::popcount(slices[i]) >= kMinWallSlices; });
  divide_free_space(grid, occupied, plan);
  return plan;
}

std::vector<int32_t> flood_free_space(const PlanGrid& grid, const PlanMask& mask, std::span<const float> wall_distance,
                                      float clearance) {
  constexpr float kStepsPerMetre = 1024;
  const PlanMask seeds = mask_where(grid, [&](size_t i) { return mask[i] && wall_distance[i] > clearance; });
  auto [labels, seed_count] = label_raster_components(grid.width, grid.height, seeds);
  if (seed_count == 0) return label_raster_components(grid.width, grid.height, mask).labels;

  std::priority_queue<std::pair<uint32_t, uint32_t>> front;
  const auto push = [&](uint32_t i) { front.emplace(saturate_cast<uint32_t>(wall_distance[i] * kStepsPerMetre), i); };
  const auto is_dry = [&](uint32_t i) { return i != kNoIndex && mask[i] && labels[i] < 0; };
  for (uint32_t i = 0; i < grid.size(); ++i) {
    if (seeds[i] && std::ranges::any_of(grid.neighbours(i), is_dry)) push(i);
  }
  while (!front.empty()) {
    const uint32_t from = front.top().second;
    front.pop();
    for (const uint32_t i : grid.neighbours(from)) {
      if (!is_dry(i)) continue;
      labels[i] = labels[from];
      push(i);
    }
  }
  return std::move(labels);
}

}  // namespace qeb
