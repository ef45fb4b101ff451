#include "core/grid/index_lists.h"

#include <numeric>

#include "base/numeric.h"
#include "core/grid/union_find.h"

namespace qeb {

std::vector<uint32_t> count_labels(std::span<const uint32_t> labels, size_t limit) {
  std::vector<uint32_t> counts(limit);
  for (const uint32_t label : labels) {
    if (label < limit) ++counts[label];
  }
  return counts;
}

IndexLists group_indices(std::span<const uint32_t> group_of, size_t group_count) {
  IndexLists lists{.offsets = count_labels(group_of, group_count)};
  lists.offsets.push_back(0);
  std::partial_sum(lists.offsets.begin(), lists.offsets.end(), lists.offsets.begin());

  // Filling each list from its end leaves its offset at its start.
  lists.items.resize(lists.offsets.back());
  for (size_t i = group_of.size(); i-- > 0;) {
    if (group_of[i] < group_count) lists.items[--lists.offsets[group_of[i]]] = i;
  }
  return lists;
}

size_t renumber_by_first_use(std::span<uint32_t> labels, size_t limit) {
  std::vector<uint32_t> numbers(limit, kMaxU32);
  size_t count = 0;
  for (uint32_t& label : labels) {
    if (label >= limit) continue;
    if (numbers[label] == kMaxU32) numbers[label] = count++;
    label = numbers[label];
  }
  return count;
}

SetNumbers number_sets(UnionFind& sets) {
  return number_sets(sets, [](uint32_t) { return true; });
}

SetNumbers number_sets(UnionFind& sets, FunctionRef<bool(uint32_t)> counts) {
  SetNumbers numbers{std::vector<uint32_t>(sets.parent.size())};
  for (uint32_t i = 0; i < sets.parent.size(); ++i) numbers.set_of[i] = counts(i) ? sets.find_root(i) : kMaxU32;
  numbers.count = renumber_by_first_use(numbers.set_of, sets.parent.size());
  return numbers;
}

}  // namespace qeb
