#include "core/sgraph/plan_spaces.h"

#include "core/grid/union_find.h"
#include "core/sgraph/rings.h"

namespace qeb {
namespace {

constexpr float kMinRoofedShare = 0.5f;

// Where two floods meet.
struct Boundary {
  Bounds box;
  DVec2 sum{};
  uint32_t count = 0;

  void add(Vec2 centre) {
    box.add(Vec3(centre, 0));
    sum += centre;
    ++count;
  }
  float length(float cell) const { return box.diagonal() + cell; }
  Vec2 middle() const { return sum / static_cast<double>(count); }
};

// By the two labels, the lower first.
using Boundaries = std::map<std::pair<int32_t, int32_t>, Boundary>;

Boundaries find_boundaries(const PlanGrid& grid, std::span<const int32_t> labels) {
  Boundaries boundaries;
  for (uint32_t i = 0; i < grid.size(); ++i) {
    if (labels[i] < 0) continue;
    const auto [left, right, below, above] = grid.neighbours(i);
    for (const uint32_t next : {right, above}) {
      const int32_t other = at_or(labels, next, -1);
      if (other >= 0 && other != labels[i]) boundaries[std::minmax(labels[i], other)].add(grid.centre(i));
    }
  }
  return boundaries;
}

// The region of every flood: those that meet along more than an opening are one.
SetNumbers merge_floods(size_t flood_count, const Boundaries& boundaries, float cell, float max_opening) {
  UnionFind regions = union_find_new(flood_count);
  for (const auto& [floods, boundary] : boundaries) {
    if (boundary.length(cell) > max_opening) regions.union_sets(floods.first, floods.second);
  }
  return number_sets(regions);
}

// Turns the free cells of one storey into spaces.
struct Surveyor {
  SceneGraph& graph;
  uint32_t storey;
  const PlanGrid& grid;
  const StoreyPlan& plan;
  const SgraphSettings& settings;

  Vec3 on_floor(Vec2 in_plan) const { return graph.frame.position(in_plan, graph.storeys[storey].floor); }

  void set_outline(Space& space, PlanEdges edges, float cell_area) const {
    double area = 0;
    for (Ring& ring : trace_rings(std::move(edges))) {
      for (Vec2& corner : ring) corner = grid.corner(corner);
      ring = simplify_ring(ring, 0.5f * grid.cell);
      area += ring_area(ring);
      if (space.outline.empty()) space.perimeter = ring_length(ring);
      std::ranges::transform(ring, std::back_inserter(space.outline.emplace_back()),
                             [&](Vec2 v) { return on_floor(v); });
    }
    space.area = area > 0 ? area : cell_area;
  }

  // None for a region too small, or with neither a ceiling nor enough walls.
  std::optional<Space> measure(std::span<const uint32_t> cells, std::span<const uint32_t> region_of,
                               bool indoors) const {
    // The ends of the left, right, lower and upper side of a cell, with the cell to their left.
    constexpr IVec2 kSides[4][2] = {{{0, 1}, {0, 0}}, {{1, 0}, {1, 1}}, {{0, 0}, {1, 0}}, {{1, 1}, {0, 1}}};
    const float cell_area = cells.size() * grid.cell * grid.cell;
    if (cell_area < settings.min_area) return std::nullopt;

    const auto [floor, ceiling] = graph.storeys[storey];
    Space space{.storey = storey, .floor = floor, .ceiling = ceiling, .height = ceiling - floor};
    PlanEdges edges;
    DVec2 centres{};
    size_t roofed = 0, sides = 0, walled_sides = 0;
    for (const uint32_t i : cells) {
      centres += grid.centre(i);
      roofed += plan.roofed[i];
      space.inradius = std::max(space.inradius, plan.wall_distance[i]);
      const auto around = grid.neighbours(i);
      for (int side = 0; side < 4; ++side) {
        if (at_or(region_of, around[side], kNoIndex) == region_of[i]) continue;
        ++sides;
        walled_sides += at_or(plan.wall, around[side], false);
        const IVec2 from = grid.place(i) + kSides[side][0];
        const IVec2 to = grid.place(i) + kSides[side][1];
        push_to_plan_cell({from.x, from.y}, {to.x, to.y}, edges);
      }
    }
    space.roofed = static_cast<float>(roofed) / cells.size();
    space.bounded = static_cast<float>(walled_sides) / sides;
    space.kind = indoors && space.roofed >= kMinRoofedShare ? SpaceKind::Room : SpaceKind::Open;
    if (space.kind == SpaceKind::Open && space.bounded < settings.min_bounded) return std::nullopt;

    set_outline(space, std::move(edges), cell_area);
    space.centroid = on_floor(centres / static_cast<double>(cells.size()));
    space.volume = space.height * space.area;
    return space;
  }

  void add_spaces(const PlanMask& mask, bool indoors) {
    const auto floods = flood_free_space(grid, mask, plan.wall_distance, settings.seed_clearance);
    const Boundaries boundaries = find_boundaries(grid, floods);
    const SetNumbers regions = merge_floods(std::ranges::max(floods) + 1, boundaries, grid.cell, settings.max_opening);
    const auto region_of =
        parallel_map(grid.size(), [&](size_t i) { return floods[i] < 0 ? kNoIndex : regions.set_of[floods[i]]; });
    const IndexLists cells = group_indices(region_of, regions.count);

    std::vector<uint32_t> space_of(regions.count, kNoIndex);
    for (size_t region = 0; region < regions.count; ++region) {
      auto space = measure(cells[region], region_of, indoors);
      if (!space) continue;
      space->id = space_of[region] = graph.spaces.size();
      graph.spaces.push_back(*std::move(space));
    }
    for (const auto& [pair, boundary] : boundaries) {
      const uint32_t a = space_of[regions.set_of[pair.first]];
      const uint32_t b = space_of[regions.set_of[pair.second]];
      const float width = boundary.length(grid.cell);
      if (a != b && a != kNoIndex && b != kNoIndex && width >= settings.min_opening) {
        graph.links.push_back({a, b, width, on_floor(boundary.middle())});
      }
    }
  }
};

}  // namespace

void plan_spaces(SceneGraph& graph, uint32_t storey, const PlanGrid& grid, Positions placed,
                 const SgraphSettings& settings) {
  const auto plan = rasterise_storey(grid, placed, graph.storeys[storey]);
  if (!plan) return;
  Surveyor surveyor{graph, storey, grid, *plan, settings};
  surveyor.add_spaces(plan->indoors, true);
  surveyor.add_spaces(plan->outdoors, false);
}

}  // namespace qeb
