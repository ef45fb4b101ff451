#include "core/grid/sorted_cells.h"

#include "base/parallel.h"
#include "base/parallel_sort.h"

namespace qeb {
namespace {

constexpr int kBitsPerAxis = 40;
constexpr size_t kCellsPerSweep = 4096;

}  // namespace

SortedCells::Order SortedCells::order_of(CellKey key) {
  return (Order{key.z} << 2 * kBitsPerAxis) + (Order{key.y} << kBitsPerAxis) + key.x;
}

SortedCells::Order SortedCells::row_centre(Order centre, int row) {
  return centre + order_of({0, row % 3 - 1, row / 3 - 1});
}

SortedCells::SortedCells(std::span<const CellKey> keys)
    : cells_(parallel_map(keys.size(), [&](size_t i) { return Cell{keys[i], static_cast<uint32_t>(i)}; })) {
  parallel_sort(cells_, [](const Cell& a, const Cell& b) {
    return std::tie(a.key.z, a.key.y, a.key.x) < std::tie(b.key.z, b.key.y, b.key.x);
  });
}

std::optional<uint32_t> SortedCells::place_of(CellKey key) const {
  const Order order = order_of(key);
  const auto cell = std::ranges::partition_point(cells_, [&](const Cell& c) { return order_of(c.key) < order; });
  if (cell == cells_.end() || cell->key != key) return std::nullopt;
  return static_cast<uint32_t>(cell - cells_.begin());
}

CellBlock SortedCells::block_around(CellKey key) const {
  CellBlock block;
  for (int row = 0; row < 9; ++row) {
    const Order centre = row_centre(order_of(key), row);
    const auto first =
        std::ranges::partition_point(cells_, [&](const Cell& c) { return order_of(c.key) < centre - 1; });
    const auto last = std::find_if(first, cells_.end(), [&](const Cell& c) { return order_of(c.key) > centre + 1; });
    block[row] = {static_cast<uint32_t>(first - cells_.begin()), static_cast<uint32_t>(last - cells_.begin())};
  }
  return block;
}

void SortedCells::for_each_block(FunctionRef<void(size_t, const CellBlock&)> visit) const {
  parallel_chunks(size(), kCellsPerSweep, [&](Chunk chunk) {
    CellBlock block = block_around(cells_[chunk.begin].key);
    for (size_t place = chunk.begin; place < chunk.end; ++place) {
      const Order own = order_of(cells_[place].key);
#pragma GCC unroll 9
      for (int row = 0; row < 9; ++row) {
        const Order centre = row_centre(own, row);
        auto& [begin, end] = block[row];
        while (begin < size() && order_of(cells_[begin].key) < centre - 1) ++begin;
        end = std::max(end, begin);
        while (end < size() && order_of(cells_[end].key) <= centre + 1) ++end;
      }
      visit(place, block);
    }
  });
}

}  // namespace qeb
