#include "core/lod/build.h"

#include "base/parallel.h"
#include "core/lod/point_sizes.h"

namespace qeb {
namespace {

// Smaller nodes build their children on the calling thread.
constexpr size_t kParallelNodePoints = 400'000;
constexpr size_t kSplitChunkPoints = 131'072;

// Gathers through a permutation miss the cache on almost every element, so they fetch this far ahead.
constexpr size_t kPrefetchDistance = 32;

using OctantCounts = std::array<size_t, 8>;

void report(Progress* progress, uint64_t units) {
  if (progress) progress->add(units);
}

// Calls `visit(s, values[order[s]])` for the positions of one chunk.
template <class T, class Visit>
void gather(std::span<const T> values, std::span<const uint32_t> order, Chunk chunk, Visit visit) {
  for (size_t s = chunk.begin; s < chunk.end; ++s) {
    if (s + kPrefetchDistance < chunk.end) __builtin_prefetch(&values[order[s + kPrefetchDistance]]);
    visit(s, values[order[s]]);
  }
}

template <class T>
LargeVector<T> reorder(std::span<const T> values, std::span<const uint32_t> order) {
  LargeVector<T> reordered(order.size());
  parallel_chunks(order.size(), kSplitChunkPoints, [&](Chunk chunk) {
    gather(values, order, chunk, [&](size_t s, const T& value) { reordered[s] = value; });
  });
  return reordered;
}

void move_representatives_to_front(std::span<uint32_t> order, uint64_t reps) {
  for (uint64_t i = 0; i < reps; ++i) std::swap(order[i], order[i * order.size() / reps]);
}

// A stable counting sort by octant; returns the run of each octant.
std::array<std::span<uint32_t>, 8> split_by_octant(std::span<uint32_t> order, Points points, Vec3 centre) {
  LargeVector<uint8_t> octants(order.size());
  LargeVector<uint32_t> unsorted(order.size());
  auto next_slot = parallel_map_chunks(order.size(), kSplitChunkPoints, [&](Chunk chunk) {
    OctantCounts counts{};
    gather(points, order, chunk,
           [&](size_t s, const PackedPoint& point) { ++counts[octants[s] = octant_of(point.pos, centre)]; });
    std::ranges::copy(order.subspan(chunk.begin, chunk.size()), &unsorted[chunk.begin]);
    return counts;
  });

  std::array<std::span<uint32_t>, 8> runs;
  for (size_t octant = 0, end = 0; octant < runs.size(); ++octant) {
    const size_t begin = end;
    for (OctantCounts& slots : next_slot) end += std::exchange(slots[octant], end);
    runs[octant] = order.subspan(begin, end - begin);
  }

  parallel_chunks(order.size(), kSplitChunkPoints, [&](Chunk chunk) {
    OctantCounts slots = next_slot[chunk.index];
    for (size_t s = chunk.begin; s < chunk.end; ++s) order[slots[octants[s]]++] = unsorted[s];
  });
  return runs;
}

void attach_subtree(std::vector<LodNode>& nodes, size_t octant, std::span<const LodNode> subtree) {
  const auto offset = static_cast<int32_t>(nodes.size());
  nodes.front().children[octant] = offset;
  for (LodNode node : subtree) {
    for (int32_t& child : node.children) child += child < 0 ? 0 : offset;
    nodes.push_back(node);
  }
}

// Moves the points and the usable columns into `store`, releasing each original once it is copied.
void reorder_into(PointStore& store, PointCloud cloud, std::span<const uint32_t> order, Progress* progress) {
  const size_t count = order.size();
  store.points = par_reorder_points(std::exchange(cloud.points, {}), order);
  report(progress, count / 2);

  std::erase_if(cloud.attributes, [&](const AttributeColumn& column) { return column.values.size() != count; });
  const size_t column_share = (count - count / 2) / std::max<size_t>(cloud.attributes.size(), 1);
  for (AttributeColumn& column : cloud.attributes) {
    column.values = par_reorder_values(column.values, order);
    report(progress, column_share);
  }
  report(progress, count - count / 2 - column_share * cloud.attributes.size());
  store.attributes = std::move(cloud.attributes);
}

}  // namespace

std::vector<LodNode> build_octree_node(std::span<uint32_t> order, uint64_t start, Points points, const OctreeCube& cube,
                                       uint64_t reps, Progress* progress) {
  if (!cube.can_split() || order.size() <= reps) {
    report(progress, order.size());
    return {cube.node(start, order.size())};
  }
  move_representatives_to_front(order, reps);
  report(progress, reps);

  const auto runs = split_by_octant(order.subspan(reps), points, cube.centre);
  const auto build_child = [&](size_t octant) -> std::vector<LodNode> {
    const std::span<uint32_t> run = runs[octant];
    if (run.empty()) return {};
    return build_octree_node(run, start + (run.data() - order.data()), points, cube.child(octant), reps, progress);
  };
  const auto subtrees = parallel_map(runs.size(), build_child, order.size() < kParallelNodePoints ? runs.size() : 1);

  std::vector nodes = {cube.node(start, reps)};
  for (size_t octant = 0; octant < subtrees.size(); ++octant) {
    if (!subtrees[octant].empty()) attach_subtree(nodes, octant, subtrees[octant]);
  }
  return nodes;
}

LargeVector<PackedPoint> par_reorder_points(Points points, std::span<const uint32_t> order) {
  return reorder(points, order);
}

LargeVector<float> par_reorder_values(const ValueColumn& column, std::span<const uint32_t> order) {
  return reorder(column.slice(), order);
}

Status check_store_capacity(uint64_t point_count) {
  if (point_count <= kMaxStorePoints) return {};
  return fail("This cloud has {} points, and QEB can open at most {}. Split it into smaller files.", point_count,
              kMaxStorePoints);
}

Result<PointStore> build_point_store(PointCloud cloud, uint64_t reps, Progress* progress) {
  QEB_TRY(check_store_capacity(cloud.points.size()));
  PointStore store;
  store.set_extent(cloud);
  store.point_count = cloud.points.size();
  store.has_colours = cloud.has_colours;
  if (store.point_count == 0) {
    store.attributes = std::move(cloud.attributes);
    return store;
  }

  const OctreeCube root = OctreeCube::around(cloud.bounds());
  {
    LargeVector<uint32_t> order(store.point_count);
    parallel_for(order.size(), [&](size_t i) { order[i] = static_cast<uint32_t>(i); });
    store.nodes = build_octree_node(order, 0, cloud.points, root, std::max<uint64_t>(reps, 1), progress);
    reorder_into(store, std::move(cloud), order, progress);
  }
  measure_point_sizes(points_make_owned(store.points), store.nodes, root.point_size_cap());
  return store;
}

}  // namespace qeb
