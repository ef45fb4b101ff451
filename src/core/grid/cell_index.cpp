#include "core/grid/cell_index.h"

#include <absl/container/flat_hash_map.h>

#include <array>

#include "base/parallel.h"

namespace qeb {
namespace {

// The cells are dealt out among many small maps, so that threads fill them without locks and within their caches.
constexpr int kShardBits = 6;
constexpr size_t kShardCount = size_t{1} << kShardBits;

// Cells in one brick of 8 × 8 × 8 share a shard, so that a neighbourhood is mostly found in one map.
constexpr int kBrickBits = 3;

// Bounds the keys that wait to be inserted.
constexpr size_t kBatchSize = size_t{1} << 20;

struct KeyHash {
  size_t operator()(CellKey key) const {
    const uint64_t mixed = static_cast<uint32_t>(key.x) * 0x9E3779B97F4A7C15u +
                           static_cast<uint32_t>(key.y) * 0xC2B2AE3D27D4EB4Fu +
                           static_cast<uint32_t>(key.z) * 0x165667B19E3779F9u;
    return mixed ^ mixed >> 32;
  }
};

size_t shard_of(CellKey key) { return KeyHash()(key >> kBrickBits) >> (64 - kShardBits); }

struct KeyedElement {
  CellKey key;
  uint32_t index;
};

using ShardQueues = std::array<std::vector<KeyedElement>, kShardCount>;

}  // namespace

struct CellIndex::Shards : std::array<absl::flat_hash_map<CellKey, uint32_t, KeyHash>, kShardCount> {};

uint32_t CellIndex::number_of(CellKey key) const {
  if (!shards_) return kNoIndex;
  const auto& shard = (*shards_)[shard_of(key)];
  const auto entry = shard.find(key);
  return entry == shard.end() ? kNoIndex : entry->second;
}

CellPartition partition_by_key(size_t count, FunctionRef<std::optional<CellKey>(size_t)> key_of) {
  QEB_CHECK(count <= kNoIndex);
  CellPartition partition{.cell_of = LargeVector<uint32_t>(count)};
  auto& cell_of = partition.cell_of;
  const auto shards = std::make_shared<CellIndex::Shards>();

  // Until all are known, a cell goes by the index of its first element.
  std::vector<ShardQueues> chunks(div_ceil(std::min(count, kBatchSize), kDefaultChunkSize));
  for (size_t batch = 0; batch < count; batch += kBatchSize) {
    parallel_chunks(std::min(kBatchSize, count - batch), kDefaultChunkSize, [&](Chunk chunk) {
      for (uint32_t i = batch + chunk.begin; i < batch + chunk.end; ++i) {
        cell_of[i] = kNoIndex;
        if (const auto key = key_of(i)) chunks[chunk.index][shard_of(*key)].push_back({*key, i});
      }
    });
    const auto insert_queued = [&](size_t shard) {
      for (ShardQueues& queues : chunks) {
        for (const auto& [key, i] : queues[shard]) cell_of[i] = (*shards)[shard].try_emplace(key, i).first->second;
        queues[shard].clear();
      }
    };
    parallel_for(kShardCount, insert_queued, 1);
  }

  uint32_t cell_count = 0;
  for (size_t i = 0; i < count; ++i) {
    if (const uint32_t first = cell_of[i]; first != kNoIndex) cell_of[i] = first == i ? cell_count++ : cell_of[first];
  }
  partition.cells.keys_.resize(cell_count);
  const auto renumber = [&](size_t shard) {
    for (auto& [key, number] : (*shards)[shard]) {
      number = cell_of[number];
      partition.cells.keys_[number] = key;
    }
  };
  parallel_for(kShardCount, renumber, 1);
  partition.cells.shards_ = shards;
  return partition;
}

CellPartition partition_points(Positions points, Vec3 origin, float cell) {
  return partition_by_key(points.size(), [&](size_t i) {
    return is_finite(points[i]) ? std::optional(cell_key(origin, cell, points[i])) : std::nullopt;
  });
}

}  // namespace qeb
