#include <algorithm>

#include "base/parallel.h"
#include "core/grid/index_lists.h"
#include "core/grid/quantile.h"
#include "core/segment/features.h"

namespace qeb {
namespace {

constexpr size_t kMaxGraphSegments = 150'000;

// A segment that would cover more cells is tested against every other instead.
constexpr double kMaxCellsPerSegment = 96;

constexpr size_t kSegmentsPerTask = 64;

struct CellEntry {
  CellKey key;
  uint32_t segment;
};

// The median size of a segment, so that an ordinary one covers only a few cells.
float bucket_size(std::span<const SegmentFeatures> features, std::span<const uint32_t> occupied, float gap) {
  auto sizes =
      parallel_map(occupied.size(), [&](size_t i) { return max_component(features[occupied[i]].frame_box().size()); });
  return std::max({quantile(sizes, 0.5f), 2 * gap, 0.001f});
}

// The cells that a box covers once grown by `gap`; none when they are too many.
std::vector<CellKey> covered_cells(const Bounds& box, float gap, float cell) {
  const DVec3 low = glm::floor((box.min - gap) * (1 / cell));
  const DVec3 spans = DVec3(glm::floor((box.max + gap) * (1 / cell))) - low + 1.0;
  if (!(min_component(spans) >= 1 && spans.x * spans.y * spans.z <= kMaxCellsPerSegment)) return {};
  std::vector<CellKey> keys;
  for (int z = 0; z < spans.z; ++z) {
    for (int y = 0; y < spans.y; ++y) {
      for (int x = 0; x < spans.x; ++x) keys.push_back(floor_key(Vec3(low + DVec3(x, y, z))));
    }
  }
  return keys;
}

bool within_gap(const SegmentFeatures& a, const SegmentFeatures& b, float gap) {
  return glm::all(glm::greaterThanEqual(b.frame_max, a.frame_min - gap)) &&
         glm::all(glm::greaterThanEqual(a.frame_max, b.frame_min - gap));
}

}  // namespace

std::vector<std::vector<size_t>> segment_region_graph(std::span<const SegmentFeatures> features, float gap) {
  std::vector<std::vector<size_t>> graph(features.size());
  if (features.size() > kMaxGraphSegments) return graph;
  std::vector<uint32_t> occupied;
  for (size_t i = 0; i < features.size(); ++i) {
    if (features[i].count > 0) occupied.push_back(i);
  }

  const float cell = bucket_size(features, occupied, gap);
  std::vector<CellEntry> entries;
  std::vector<uint32_t> large;
  for (const uint32_t segment : occupied) {
    const auto keys = covered_cells(features[segment].frame_box(), gap, cell);
    if (keys.empty()) large.push_back(segment);
    for (const CellKey key : keys) entries.push_back({key, segment});
  }
  const CellPartition buckets = partition_by_key(entries.size(), [&](size_t i) { return entries[i].key; });
  const IndexLists bucket_entries = group_indices(buckets.cell_of, buckets.cells.size());

  const auto find_neighbours = [&](size_t i) {
    const uint32_t own = occupied[i];
    std::vector<size_t>& neighbours = graph[own];
    const auto test = [&](uint32_t other) {
      if (other != own && within_gap(features[own], features[other], gap)) neighbours.push_back(other);
    };
    const auto keys = covered_cells(features[own].frame_box(), gap, cell);
    std::ranges::for_each(keys.empty() ? occupied : large, test);
    for (const CellKey key : keys) {
      for (const uint32_t entry : bucket_entries[*buckets.cells.find(key)]) test(entries[entry].segment);
    }
    std::ranges::sort(neighbours);
    neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
    neighbours.shrink_to_fit();
  };
  parallel_for(occupied.size(), find_neighbours, kSegmentsPerTask);
  return graph;
}

}  // namespace qeb
