#include "core/lod/point_sizes.h"

#include "base/log.h"
#include "base/memory_share.h"
#include "base/parallel.h"
#include "base/radix_sort.h"
#include "core/lod/octree.h"
#include "core/lod/spacing.h"
#include "core/store/memory_guard.h"

namespace qeb {
namespace {

// Larger subtrees are measured child by child, which bounds the working memory of each thread.
constexpr uint64_t kMaxGroupPoints = 1'500'000;

constexpr float kMinRadius = 1e-6f;
constexpr float kSpacingsPerCell = 8;
constexpr uint32_t kMaxCellCoordinate = (1 << 21) - 1;

// A cell with fewer points is judged together with up to `kMaxRings` rings of cells around it.
constexpr size_t kMinCellPoints = 24;
constexpr int64_t kMaxRings = 3;

// No level lies further than this above the cloud's median: twice its radius.
constexpr int kLevelsAboveMedian = 10;

// What measuring a group holds per point: its store position, its cell twice over while the cells are sorted, or its
// cell and its position after that, and a share of the cells' keys and starts.
constexpr uint64_t kGroupBytesPerPoint = 40;

using StorePositions = LargeVector<uint32_t>;

// The points of one group, bucketed into cubic cells that are sorted by x, then y, then z.
class CellGroup {
 public:
  // Takes `positions` and lets them go before it sorts; `position_of(i)` gives the i-th of them again.
  template <class PositionOf>
  CellGroup(LargeVector<Vec3> positions, float edge, PositionOf position_of) {
    Bounds bounds;
    for (const Vec3 position : positions) bounds.add(position);
    const auto cell_of = [&](Vec3 position) {
      const auto coordinate = [](float value) { return std::min(saturate_cast<uint32_t>(value), kMaxCellCoordinate); };
      const Vec3 scaled = (position - bounds.min) / edge;
      return Cell(coordinate(scaled.x), coordinate(scaled.y), coordinate(scaled.z));
    };

    last_cell_ = Cell(0);
    for (int axis = 0; axis < 3; ++axis) {
      // An infinite position turns the quotient at the maximum into NaN, and so into cell 0.
      const bool finite = std::isfinite(bounds.size()[axis]);
      last_cell_[axis] = finite ? cell_of(bounds.max)[axis] : kMaxCellCoordinate;
    }

    members_.resize(positions.size());
    for (uint32_t i = 0; i < positions.size(); ++i) members_[i] = {key_of(cell_of(positions[i])), i};
    positions = {};
    radix_sort(members_, key_of(last_cell_), [](const Member& member) { return member.key; });

    size_t cells = 0;
    for (size_t i = 0; i < members_.size(); ++i) cells += i == 0 || members_[i].key != members_[i - 1].key;
    keys_.reserve(cells);
    starts_.reserve(cells + 1);
    positions_.resize(members_.size());
    for (size_t i = 0; i < members_.size(); ++i) {
      positions_[i] = position_of(members_[i].index);
      if (i > 0 && members_[i].key == members_[i - 1].key) continue;
      keys_.push_back(uint64_t{members_[i].key});
      starts_.push_back(i);
    }
    starts_.push_back(members_.size());
  }

  size_t cell_count() const { return keys_.size(); }

  // Calls `visit` with the index, among the group's positions, of each point of a cell.
  template <class Visit>
  void for_each_member(size_t cell, Visit visit) const {
    for (size_t i = starts_[cell]; i < starts_[cell + 1]; ++i) visit(members_[i].index);
  }

  LocalSpacing spacing_around(size_t cell) const {
    if (const auto own = positions_of(cell, cell + 1); own.size() >= kMinCellPoints) return estimate_local_spacing(own);
    std::vector<Vec3> nearby;
    for (int64_t rings = 1; rings <= kMaxRings && nearby.size() < kMinCellPoints; ++rings) {
      nearby = positions_within(cell_at(keys_[cell]), rings);
    }
    return estimate_local_spacing(nearby);
  }

 private:
  using Cell = glm::i64vec3;

  struct [[gnu::packed]] Member {
    uint64_t key;
    uint32_t index;
  };

  // Keys are dense, so that the sort needs few passes.
  uint64_t key_of(Cell cell) const { return (cell.x * (last_cell_.y + 1) + cell.y) * (last_cell_.z + 1) + cell.z; }

  Cell cell_at(uint64_t key) const {
    const uint64_t column = key / (last_cell_.z + 1);
    return Cell(column / (last_cell_.y + 1), column % (last_cell_.y + 1), key % (last_cell_.z + 1));
  }

  std::span<const Vec3> positions_of(size_t first_cell, size_t end_cell) const {
    return std::span(positions_).subspan(starts_[first_cell], starts_[end_cell] - starts_[first_cell]);
  }

  std::vector<Vec3> positions_within(Cell centre, int64_t rings) const {
    const Cell low = glm::max(centre - rings, Cell(0));
    const Cell high = glm::min(centre + rings, last_cell_);
    std::vector<Vec3> gathered;
    for (int64_t x = low.x; x <= high.x; ++x) {
      for (int64_t y = low.y; y <= high.y; ++y) {
        const size_t first = std::ranges::lower_bound(keys_, key_of({x, y, low.z})) - keys_.begin();
        size_t end = first;
        while (end < keys_.size() && keys_[end] <= key_of({x, y, high.z})) ++end;
        const auto column = positions_of(first, end);
        gathered.insert(gathered.end(), column.begin(), column.end());
      }
    }
    return gathered;
  }

  Cell last_cell_;
  LargeVector<Member> members_;
  LargeVector<Vec3> positions_;  // In the order of `members_`.
  std::vector<uint64_t> keys_;
  std::vector<size_t> starts_;
};

// The radius that lets discs touch, bounded by the spacing of the whole group and by the cloud's cap.
float disc_radius(LocalSpacing local, float group_spacing, float cap) {
  const float spacing = local.kind == SpreadKind::TooFew ? group_spacing : local.spacing;
  const float radius_per_spacing = local.kind == SpreadKind::Linear ? 0.55f : 0.85f;
  const float max_group_spacings = local.kind == SpreadKind::Volumetric ? 1.25f : 2.0f;
  const float bound = std::fmax(std::fmin(max_group_spacings * group_spacing, cap), kMinRadius);
  return std::fmin(std::fmax(spacing * radius_per_spacing, kMinRadius), bound);
}

// For each node, the store position after the last point of its subtree.
std::vector<uint64_t> subtree_ends(std::span<const LodNode> nodes) {
  std::vector<uint64_t> ends(nodes.size());
  for (size_t i = nodes.size(); i-- > 0;) {
    ends[i] = uint64_t{nodes[i].first} + nodes[i].count;
    for (const int32_t child : nodes[i].children) {
      if (child >= 0) ends[i] = std::max(ends[i], ends[child]);
    }
  }
  return ends;
}

void append_range(StorePositions& positions, uint64_t begin, uint64_t end) {
  positions.resize(positions.size() + (end - begin));
  std::iota(positions.end() - static_cast<ptrdiff_t>(end - begin), positions.end(), static_cast<uint32_t>(begin));
}

struct SizeMeasurement {
  std::span<PackedPoint> points;
  std::span<const LodNode> nodes;
  std::vector<uint64_t> ends;
  float cap;
  MemoryShare& memory;

  // `members` starts as the representatives of ancestors that lie in this node's cube.
  void measure_subtree_sizes(size_t index, StorePositions members) const {
    const LodNode& node = nodes[index];
    if (node.is_leaf() || members.size() + (ends[index] - node.first) <= kMaxGroupPoints) {
      return measure_in_slices(members, node.first, ends[index], node.radius);
    }

    append_range(members, node.first, uint64_t{node.first} + node.count);
    std::array<StorePositions, 8> handed_down;
    StorePositions childless;
    for (const uint32_t position : std::exchange(members, {})) {
      const uint8_t octant = octant_of(points[position].pos, node.centre);
      (node.children[octant] < 0 ? childless : handed_down[octant]).push_back(position);
    }
    if (!childless.empty()) {
      const MemoryShare::Lease lease(memory, childless.size() * kGroupBytesPerPoint);
      measure_group_sizes(childless, node.radius);
    }
    const auto measure_child = [&](size_t octant) {
      if (node.children[octant] >= 0) measure_subtree_sizes(node.children[octant], std::move(handed_down[octant]));
    };
    parallel_for(handed_down.size(), measure_child, 1);
  }

  // A leaf whose cube cannot be split holds any number of points, all close together. Its group, the representatives
  // of ancestors that lie in it and then its own points, is measured in equal slices.
  void measure_in_slices(const StorePositions& inherited, uint64_t begin, uint64_t end, float node_radius) const {
    const uint64_t total = inherited.size() + (end - begin);
    const uint64_t slices = std::max<uint64_t>(div_ceil(total, kMaxGroupPoints), 1);
    const auto own = [&](uint64_t at) { return begin + saturating_sub(at, inherited.size()); };
    for (uint64_t slice = 0; slice < slices; ++slice) {
      const uint64_t from = slice * total / slices;
      const uint64_t to = (slice + 1) * total / slices;
      const MemoryShare::Lease lease(memory, (to - from) * kGroupBytesPerPoint);
      StorePositions members(inherited.begin() + std::min<uint64_t>(from, inherited.size()),
                             inherited.begin() + std::min<uint64_t>(to, inherited.size()));
      append_range(members, own(from), own(to));
      measure_group_sizes(members, node_radius);
    }
  }

  // Writes each point's level into its alpha byte, which nothing reads until every group is measured.
  void measure_group_sizes(std::span<const uint32_t> members, float node_radius) const {
    LargeVector<Vec3> positions(members.size());
    for (size_t i = 0; i < members.size(); ++i) positions[i] = points[members[i]].pos;

    const LocalSpacing overall = estimate_local_spacing(positions);
    const float node_edge = 2 * (node_radius / kCubeRadiusPerHalfEdge);
    const float group_spacing = overall.kind == SpreadKind::TooFew
                                    ? node_edge / std::sqrt(static_cast<float>(members.size()))
                                    : overall.spacing;

    const CellGroup cells(std::move(positions), std::fmax(kSpacingsPerCell * group_spacing, kMinRadius),
                          [&](uint32_t i) { return points[members[i]].pos; });
    for (size_t cell = 0; cell < cells.cell_count(); ++cell) {
      const uint8_t level = size_level_of(disc_radius(cells.spacing_around(cell), group_spacing, cap));
      cells.for_each_member(cell, [&](uint32_t i) { set_level(members[i], level); });
    }
  }

  void set_level(size_t i, uint8_t level) const { points[i].color = with_alpha(points[i].color, level); }
};

int median_level(Points points) {
  const auto histograms = parallel_map_chunks(points.size(), size_t{1} << 20, [&](Chunk chunk) {
    std::array<uint32_t, 256> histogram{};
    for (size_t i = chunk.begin; i < chunk.end; ++i) ++histogram[alpha_of(points[i].color)];
    return histogram;
  });
  size_t at_or_below = 0;
  for (int level = 0;; ++level) {
    for (const auto& histogram : histograms) at_or_below += histogram[level];
    if (at_or_below >= points.size() / 2) return level;
  }
}

}  // namespace

void measure_point_sizes(std::span<PackedPoint> points, std::span<const LodNode> nodes, float cap,
                         uint64_t working_bytes) {
  if (points.empty() || nodes.empty()) return;
  const auto set_level = [&](size_t i, uint8_t level) { points[i].color = with_alpha(points[i].color, level); };
  if (!try_alloc_within_ram(points.size(), 1)) {
    log::plain("qeb: not enough memory to measure point sizes ({} points); falling back to the minimum drawn size",
               points.size());
    return parallel_for(points.size(), [&](size_t i) { set_level(i, 0); });
  }

  MemoryShare memory(working_bytes);
  SizeMeasurement{points, nodes, subtree_ends(nodes), cap, memory}.measure_subtree_sizes(0, {});
  const auto top = saturate_cast<uint8_t>(median_level(points) + kLevelsAboveMedian);
  parallel_for(points.size(), [&](size_t i) { set_level(i, std::min(alpha_of(points[i].color), top)); });
}

}  // namespace qeb
