#include "core/sgraph/storeys.h"

#include "base/env.h"
#include "base/log.h"
#include "core/grid/interval.h"
#include "core/sgraph/plan_spaces.h"
#include "core/store/point.h"

namespace qeb {
namespace {

constexpr size_t kMinRepsForSlabs = 64;
constexpr float kMinRangeMetres = 1.8f;
constexpr float kBinMetres = 0.15f;
constexpr size_t kMaxBins = 8192;
constexpr float kMinSlabShareOfPeak = 0.25f;
constexpr float kSameSlabMetres = 1.5f;
constexpr Interval kStoreyHeights{2, 8};
constexpr Interval kHallHeights{2, 12};

constexpr uint64_t kMaxPlanCells = 40'000'000;
constexpr uint64_t kMarginCells = 2;

bool tracing() { return env::text("QEB_SGRAPH_TRACE").value_or("0") != "0"; }

struct Slab {
  float level;  // The lower edge of its bin.
  float strength;
};

std::vector<float> smoothed_histogram(std::span<const float> levels, const Interval& range) {
  const size_t last = std::min(saturate_cast<size_t>(std::ceil(range.length() / kBinMetres)), kMaxBins - 1);
  std::vector<uint32_t> counts(last + 1);
  for (const float level : levels) ++counts[std::min(saturate_cast<size_t>((level - range.min) / kBinMetres), last)];
  return parallel_map(counts.size(), [&](size_t i) {
    return 0.25f * counts[saturating_sub(i, 1)] + 0.5f * counts[i] + 0.25f * counts[std::min(i + 1, last)];
  });
}

std::vector<Slab> find_slabs(std::span<const float> levels, const Interval& range) {
  const std::vector<float> bins = smoothed_histogram(levels, range);
  const float peak = std::ranges::max(bins);
  std::vector<Slab> slabs;
  for (size_t i = 0; i < bins.size(); ++i) {
    if (bins[i] < std::max({kMinSlabShareOfPeak * peak, bins[saturating_sub(i, 1)], at_or(bins, i + 1, 0)})) continue;
    const Slab slab{range.min + kBinMetres * i, bins[i]};
    if (slabs.empty() || slab.level - slabs.back().level > kSameSlabMetres) {
      slabs.push_back(slab);
    } else if (slab.strength > slabs.back().strength) {
      slabs.back() = slab;
    }
  }
  if (tracing()) {
    std::string list;
    for (const Slab& slab : slabs) list += fmt::format(" {:.2f}({}%)", slab.level, 100 * slab.strength / peak);
    log::plain("[sgraph] slabs over {} reps, lo {:.2f} hi {:.2f}:{}", levels.size(), range.min, range.max, list);
  }
  return slabs;
}

std::vector<Storey> storeys_between(std::vector<Slab> slabs) {
  std::vector<Storey> storeys;
  for (size_t i = 1; i < slabs.size(); ++i) {
    if (kStoreyHeights.contains(slabs[i].level - slabs[i - 1].level))
      storeys.push_back({slabs[i - 1].level, slabs[i].level});
  }
  if (!storeys.empty() || slabs.size() < 2) return storeys;
  std::ranges::stable_sort(slabs, std::greater(), &Slab::strength);
  const auto [floor, ceiling] = std::minmax(slabs[0].level, slabs[1].level);
  if (kHallHeights.contains(ceiling - floor)) storeys.push_back({floor, ceiling});
  return storeys;
}

void name_spaces(std::span<Space> spaces) {
  size_t rooms = 0;
  size_t open_areas = 0;
  for (Space& space : spaces) {
    space.name = space.kind == SpaceKind::Room ? fmt::format("Room {}", ++rooms) : fmt::format("Open {}", ++open_areas);
  }
}

}  // namespace

std::vector<Storey> find_storeys(Positions reps, const GraphFrame& frame) {
  std::vector<float> levels;
  Interval range;
  for (const Vec3 rep : reps) {
    if (const float level = frame.level(rep); std::isfinite(level)) range.add(levels.emplace_back(level));
  }
  std::vector<Storey> storeys;
  if (levels.size() >= kMinRepsForSlabs && std::isfinite(range.length()) && range.length() >= kMinRangeMetres) {
    storeys = storeys_between(find_slabs(levels, range));
  }
  if (storeys.empty()) storeys.push_back({frame.floor, frame.ceiling});
  return storeys;
}

void sgraph_storeys(SceneGraph& graph, Positions reps, const SgraphSettings& settings, const Progress& progress) {
  const GraphFrame& frame = graph.frame;
  const auto placed =
      parallel_map(reps.size(), [&](size_t i) { return Vec3(frame.plan(reps[i]), frame.level(reps[i])); });
  const Bounds bounds = bounds_of(placed);
  if (bounds.empty()) return;

  const float cell = std::max(frame.cell, 1e-4f);
  const auto cells_along = [&](float span) {
    return saturating_add(std::max<uint64_t>(saturate_cast<uint64_t>(std::ceil(span / cell)), 1), 2 * kMarginCells);
  };
  const Vec2 span = bounds.size();
  const PlanGrid grid{cells_along(span.x), cells_along(span.y), Vec2(bounds.min) - kMarginCells * cell, cell};
  const bool trace = tracing();
  if (trace) {
    log::plain("[sgraph] reps {} plan {}x{} cell {:.3f} span {:.1f}x{:.1f} storeys {}", reps.size(), grid.width,
               grid.height, frame.cell, span.x, span.y, graph.storeys.size());
    for (const Storey& storey : graph.storeys)
      log::plain("[sgraph]   storey {:.2f} .. {:.2f}", storey.floor, storey.ceiling);
  }
  if (saturating_mul(grid.width, grid.height) > kMaxPlanCells) return;

  for (uint32_t storey = 0; storey < graph.storeys.size() && !progress.cancelled(); ++storey) {
    const size_t spaces_before = graph.spaces.size();
    const size_t links_before = graph.links.size();
    plan_spaces(graph, storey, grid, placed, settings);
    if (!trace) continue;
    log::plain("[sgraph]   storey {}: {} spaces, {} links", storey, graph.spaces.size() - spaces_before,
               graph.links.size() - links_before);
  }
  name_spaces(graph.spaces);
}

}  // namespace qeb
