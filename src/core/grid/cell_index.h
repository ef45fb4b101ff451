#pragma once

// The occupied cells of a sparse regular grid. Plan grids use keys whose z is 0.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/function_ref.h"
#include "base/math.h"
#include "os/large_vector.h"

namespace qeb {

using Positions = std::span<const Vec3>;
using CellKey = IVec3;

// Stands for a cell, representative or label where there is none.
inline constexpr uint32_t kNoIndex = kMaxU32;

// The cell of a position that is measured in cells.
inline CellKey floor_key(Vec3 scaled) {
  return {floor_cast<int32_t>(scaled.x), floor_cast<int32_t>(scaled.y), floor_cast<int32_t>(scaled.z)};
}

// A position on a boundary belongs to the upper cell. Keys saturate at the range of int32_t.
inline CellKey cell_key(Vec3 origin, float cell, Vec3 position) { return floor_key((position - origin) / cell); }

inline CellKey offset_key(CellKey key, int dx, int dy, int dz = 0) {
  return {wrapping_add(key.x, dx), wrapping_add(key.y, dy), wrapping_add(key.z, dz)};
}

struct CellPartition;

// Numbers the occupied cells from 0. It never changes once built, so threads may share it.
class CellIndex {
 public:
  std::optional<uint32_t> find(CellKey key) const {
    const uint32_t number = number_of(key);
    return number == kNoIndex ? std::nullopt : std::optional(number);
  }
  bool contains(CellKey key) const { return number_of(key) != kNoIndex; }

  // The key of every cell, by number.
  std::span<const CellKey> keys() const { return keys_; }
  size_t size() const { return keys_.size(); }

 private:
  friend CellPartition partition_by_key(size_t, FunctionRef<std::optional<CellKey>(size_t)>);
  struct Shards;

  uint32_t number_of(CellKey key) const;

  std::shared_ptr<const Shards> shards_;
  std::vector<CellKey> keys_;
};

// Elements sorted into cells, which are numbered in the order of their first elements.
struct CellPartition {
  CellIndex cells;
  LargeVector<uint32_t> cell_of;  // Per element; kNoIndex for one without a key.
};

// `key_of` is called once for every element, from many threads.
CellPartition partition_by_key(size_t count, FunctionRef<std::optional<CellKey>(size_t)> key_of);

// Points that are not finite lie in no cell.
CellPartition partition_points(Positions points, Vec3 origin, float cell);

}  // namespace qeb
