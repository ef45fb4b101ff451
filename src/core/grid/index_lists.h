#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/function_ref.h"

namespace qeb {

// Many lists of indices in one array (compressed rows): list i is items[offsets[i]] up to items[offsets[i + 1]].
struct IndexLists {
  std::vector<uint32_t> offsets{0};
  std::vector<uint32_t> items;

  size_t size() const { return offsets.size() - 1; }
  std::span<const uint32_t> operator[](size_t list) const {
    return {items.data() + offsets[list], items.data() + offsets[list + 1]};
  }
};

// How often each label below `limit` occurs.
std::vector<uint32_t> count_labels(std::span<const uint32_t> labels, size_t limit);

// For every group below `group_count`, the ascending indices i whose `group_of[i]` names it. Others are left out.
IndexLists group_indices(std::span<const uint32_t> group_of, size_t group_count);

// Renumbers the labels below `limit` from 0 in the order in which they first occur, and returns how many there are.
size_t renumber_by_first_use(std::span<uint32_t> labels, size_t limit);

// `table[index]` for every index; the largest u32 for one beyond the table.
std::vector<uint32_t> look_up_each(std::span<const uint32_t> indices, std::span<const uint32_t> table);

// The commonest of at least one label; the smallest wins a tie. Reorders `labels`.
uint32_t commonest(std::span<uint32_t> labels);

// The indices below `count` by falling size, and among equals ascending.
std::vector<uint32_t> largest_first(size_t count, FunctionRef<uint64_t(uint32_t)> size_of);

struct UnionFind;

struct SetNumbers {
  std::vector<uint32_t> set_of;  // Per element; the largest u32 for one that was left out.
  size_t count = 0;

  IndexLists members() const { return group_indices(set_of, count); }
};

// Numbers the sets in the order of their first elements, of all or of those that `counts` accepts.
SetNumbers number_sets(UnionFind& sets);
SetNumbers number_sets(UnionFind& sets, FunctionRef<bool(uint32_t)> counts);

// The connected sets of neighbours that carry one label. Elements labelled with the largest u32 are left out.
SetNumbers connected_label_runs(const IndexLists& adjacency, std::span<const uint32_t> labels);

}  // namespace qeb
