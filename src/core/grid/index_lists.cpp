#include "core/grid/index_lists.h"

#include <numeric>

#include "base/numeric.h"

namespace qeb {

IndexLists group_indices(std::span<const uint32_t> group_of, size_t group_count) {
  IndexLists lists;
  lists.offsets.resize(group_count + 1);
  for (const uint32_t group : group_of) {
    if (group < group_count) ++lists.offsets[group];
  }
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

}  // namespace qeb
