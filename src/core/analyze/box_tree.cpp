#include "core/analyze/box_tree.h"

#include "base/parallel.h"
#include "base/radix_sort.h"

namespace qeb {
namespace {

constexpr int kCellsPerSide = 1024;

// Puts two zero bits between the ten bits of a cell coordinate.
uint32_t spread_bits(uint32_t bits) {
  bits = (bits | bits << 16) & 0x030000FF;
  bits = (bits | bits << 8) & 0x0300F00F;
  bits = (bits | bits << 4) & 0x030C30C3;
  return (bits | bits << 2) & 0x09249249;
}

}  // namespace

MortonGrid::MortonGrid(const Bounds& bounds)
    : origin_(bounds.min), cells_per_unit_(kCellsPerSide / max_component(bounds.size())) {}

IVec3 MortonGrid::cell_of(Vec3 position) const {
  const Vec3 scaled = (position - origin_) * cells_per_unit_;
  const IVec3 cell(saturate_cast<int>(scaled.x), saturate_cast<int>(scaled.y), saturate_cast<int>(scaled.z));
  return glm::clamp(cell, 0, kCellsPerSide - 1);
}

LargeVector<KeyedIndex> MortonGrid::sorted_keys(PositionView positions) const {
  LargeVector<KeyedIndex> keys(positions.size());
  parallel_for(keys.size(), [&](size_t i) {
    const IVec3 cell = cell_of(positions[i]);
    const uint32_t key = spread_bits(cell.x) | spread_bits(cell.y) << 1 | spread_bits(cell.z) << 2;
    keys[i] = {is_finite(positions[i]) ? key : kNoKey, static_cast<uint32_t>(i)};
  });
  radix_sort(keys, kNoKey, [](KeyedIndex entry) { return entry.key; });
  return keys;
}

Bounds finite_bounds(PositionView positions) {
  const auto parts = parallel_map_chunks(positions.size(), kDefaultChunkSize, [&](Chunk chunk) {
    Bounds part;
    for (size_t i = chunk.begin; i < chunk.end; ++i) {
      if (is_finite(positions[i])) part.add(positions[i]);
    }
    return part;
  });
  Bounds bounds;
  for (const Bounds& part : parts) bounds.add(part);
  return bounds;
}

class BoxTree::Builder {
 public:
  using Entries = std::span<KeyedIndex>;

  Builder(Entries entries, PositionView centres, size_t bucket_size, FunctionRef<Bounds(uint32_t)> box_of)
      : all_(entries), centres_(centres), bucket_size_(bucket_size), box_of_(box_of) {}

  // Appends the subtree of `entries` and returns its box.
  Bounds add_subtree(Entries entries, std::vector<Node>& nodes) const {
    if (entries.size() <= bucket_size_) return nodes.emplace_back(bucket_of(entries)).box;

    const size_t branch = nodes.size();
    nodes.emplace_back();
    const size_t middle = split(entries);
    Bounds box;
    if (entries.size() > std::max(all_.size() / kTasks, kDefaultChunkSize)) {
      std::vector<Node> second;
      parallel_invoke([&] { box = add_subtree(entries.first(middle), nodes); },
                      [&] { add_subtree(entries.subspan(middle), second); });
      nodes[branch].link = nodes.size() - branch;
      box.add(second.front().box);
      nodes.insert(nodes.end(), second.begin(), second.end());
    } else {
      box = add_subtree(entries.first(middle), nodes);
      nodes[branch].link = nodes.size() - branch;
      box.add(add_subtree(entries.subspan(middle), nodes));
    }
    return nodes[branch].box = box;
  }

 private:
  static constexpr size_t kTasks = 16;

  Node bucket_of(Entries entries) const {
    Node bucket{{}, static_cast<uint32_t>(entries.data() - all_.data()), static_cast<uint32_t>(entries.size())};
    for (const KeyedIndex entry : entries) bucket.box.add(box_of_(entry.index));
    return bucket;
  }

  size_t split(Entries entries) const {
    const uint32_t highest_difference = std::bit_floor(entries.front().key ^ entries.back().key);
    if (highest_difference == 0) return split_crowded_cell(entries);
    const auto in_lower_half = [&](KeyedIndex entry) { return (entry.key & highest_difference) == 0; };
    return std::ranges::partition_point(entries, in_lower_half) - entries.begin();
  }

  // At the median of the longest side.
  size_t split_crowded_cell(Entries entries) const {
    Bounds spread;
    for (const KeyedIndex entry : entries) spread.add(centres_[entry.index]);
    const Vec3 size = spread.size();
    const int axis = size.x == max_component(size) ? 0 : size.y >= size.z ? 1 : 2;
    const size_t middle = entries.size() / 2;
    std::ranges::nth_element(entries, entries.begin() + middle, {},
                             [&](KeyedIndex entry) { return centres_[entry.index][axis]; });
    return middle;
  }

  Entries all_;
  PositionView centres_;
  size_t bucket_size_;
  FunctionRef<Bounds(uint32_t)> box_of_;
};

BoxTree::BoxTree(PositionView centres, size_t bucket_size, FunctionRef<Bounds(uint32_t)> box_of)
    : grid_(finite_bounds(centres)) {
  LargeVector<KeyedIndex> entries = grid_.sorted_keys(centres);
  while (!entries.empty() && entries.back().key == MortonGrid::kNoKey) entries.pop_back();
  if (entries.empty()) return;

  Builder(entries, centres, bucket_size, box_of).add_subtree(entries, nodes_);
  items_.resize(entries.size());
  parallel_for(items_.size(), [&](size_t slot) { items_[slot] = entries[slot].index; });
}

}  // namespace qeb
