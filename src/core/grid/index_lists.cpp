#include "core/grid/index_lists.h"

#include <numeric>

#include "base/parallel.h"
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

std::vector<uint32_t> look_up_each(std::span<const uint32_t> indices, std::span<const uint32_t> table) {
  return parallel_map(indices.size(), [&](size_t i) { return at_or(table, indices[i], kMaxU32); });
}

uint32_t commonest(std::span<uint32_t> labels) {
  std::ranges::sort(labels);
  std::span<uint32_t> longest;
  for (auto run = labels.begin(); run != labels.end();) {
    const auto end = std::upper_bound(run, labels.end(), *run);
    if (end - run > std::ssize(longest)) longest = {run, end};
    run = end;
  }
  return longest.front();
}

std::vector<uint32_t> largest_first(size_t count, FunctionRef<uint64_t(uint32_t)> size_of) {
  const auto sizes = parallel_map(count, size_of);
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::ranges::stable_sort(order, std::greater(), [&](uint32_t i) { return sizes[i]; });
  return order;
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

SetNumbers connected_label_runs(const IndexLists& adjacency, std::span<const uint32_t> labels) {
  UnionFind runs = union_find_new(labels.size());
  for (uint32_t own = 0; own < labels.size(); ++own) {
    if (labels[own] == kMaxU32) continue;
    for (const uint32_t other : adjacency[own]) {
      if (other > own && labels[other] == labels[own]) runs.union_sets(own, other);
    }
  }
  return number_sets(runs, [&](uint32_t i) { return labels[i] != kMaxU32; });
}

}  // namespace qeb
