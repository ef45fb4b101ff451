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
constexpr float kComparableFaceShare = 0.5f;
constexpr Interval kStoreyHeights{2, 8};
constexpr Interval kHallHeights{2, 12};

constexpr uint64_t kMaxPlanCells = 40'000'000;
constexpr uint64_t kMarginCells = 2;

bool tracing() { return env::text("QEB_SGRAPH_TRACE").value_or("0") != "0"; }

// A peak of the height histogram.
struct Peak {
  float level;  // The lower edge of its bin.
  float strength;
};

// A floor or a roof: the strongest peak and those within reach of it, which are its other face (the top of a slab
// over its underside) or what stands on it.
struct Slab {
  Peak strongest;
  std::vector<Peak> faces;

  // A face that is not at least half as strong as the strongest leaves the level alone; faces that are draw it their
  // way as far as they stand out above that half. The top and the underside of a thick slab are about as strong, and
  // two surveys of it would otherwise take whichever of them happened to gather a few more points.
  float level() const {
    const float half = kComparableFaceShare * strongest.strength;
    double sum = 0, weights = 0;
    for (const Peak& face : faces) {
      const double weight = std::max(face.strength - half, 0.0f);
      sum += weight * face.level;
      weights += weight;
    }
    return weights > 0 ? static_cast<float>(sum / weights) : strongest.level;
  }
};

// How much plan area lies at each height, in columns of one bin across: a floor counts for its area whether its
// points gathered into one layer of representatives or straddled two.
std::vector<float> smoothed_histogram(std::span<const Vec3> placed, const Interval& range) {
  const size_t last = std::min(saturate_cast<size_t>(std::ceil(range.length() / kBinMetres)), kMaxBins - 1);
  std::vector<CellKey> columns = parallel_map(placed.size(), [&](size_t i) {
    const Vec3 at = placed[i];
    return CellKey(floor_cast<int32_t>(at.x / kBinMetres), floor_cast<int32_t>(at.y / kBinMetres),
                   static_cast<int32_t>(std::min(saturate_cast<size_t>((at.z - range.min) / kBinMetres), last)));
  });
  std::ranges::sort(columns, [](CellKey a, CellKey b) { return std::tie(a.z, a.x, a.y) < std::tie(b.z, b.x, b.y); });
  const auto [end, unused] = std::ranges::unique(columns);
  std::vector<uint32_t> counts(last + 1);
  for (auto column = columns.begin(); column != end; ++column) ++counts[column->z];
  return parallel_map(counts.size(), [&](size_t i) {
    return 0.25f * counts[saturating_sub(i, 1)] + 0.5f * counts[i] + 0.25f * counts[std::min(i + 1, last)];
  });
}

std::vector<Slab> find_slabs(std::span<const Vec3> placed, const Interval& range) {
  const std::vector<float> bins = smoothed_histogram(placed, range);
  const float peak = std::ranges::max(bins);
  std::vector<Slab> slabs;
  for (size_t i = 0; i < bins.size(); ++i) {
    if (bins[i] < std::max({kMinSlabShareOfPeak * peak, bins[saturating_sub(i, 1)], at_or(bins, i + 1, 0)})) continue;
    const Peak peak_here{range.min + kBinMetres * i, bins[i]};
    if (slabs.empty() || peak_here.level - slabs.back().strongest.level > kSameSlabMetres) {
      slabs.push_back({peak_here, {peak_here}});
      continue;
    }
    Slab& slab = slabs.back();
    if (peak_here.strength > slab.strongest.strength) {
      slab.strongest = peak_here;
      std::erase_if(slab.faces, [&](const Peak& face) { return peak_here.level - face.level > kSameSlabMetres; });
    }
    slab.faces.push_back(peak_here);
  }
  if (tracing()) {
    std::string list;
    for (const Slab& slab : slabs)
      list += fmt::format(" {:.2f}({}%)", slab.level(), 100 * slab.strongest.strength / peak);
    log::plain("[sgraph] slabs over {} reps, lo {:.2f} hi {:.2f}:{}", placed.size(), range.min, range.max, list);
  }
  return slabs;
}

std::vector<Storey> storeys_between(std::span<const Slab> slabs) {
  std::vector<Peak> levels;
  for (const Slab& slab : slabs) levels.push_back({slab.level(), slab.strongest.strength});
  std::vector<Storey> storeys;
  for (size_t i = 1; i < levels.size(); ++i) {
    if (kStoreyHeights.contains(levels[i].level - levels[i - 1].level))
      storeys.push_back({levels[i - 1].level, levels[i].level});
  }
  if (!storeys.empty() || levels.size() < 2) return storeys;
  std::ranges::stable_sort(levels, std::greater(), &Peak::strength);
  const auto [floor, ceiling] = std::minmax(levels[0].level, levels[1].level);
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
  std::vector<Vec3> placed;
  Interval range;
  for (const Vec3 rep : reps) {
    const Vec3 at(frame.plan(rep), frame.level(rep));
    if (std::isfinite(at.z)) range.add(placed.emplace_back(at).z);
  }
  std::vector<Storey> storeys;
  if (placed.size() >= kMinRepsForSlabs && std::isfinite(range.length()) && range.length() >= kMinRangeMetres) {
    storeys = storeys_between(find_slabs(placed, range));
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
