#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>

namespace qeb::test {

// Of the points whose true label `judged` accepts, the share that were given one of the `wanted` classes. `given`
// holds a class for every entry of `truth`; not a number where it does not, or where no point is judged.
template <class Truth, class Judged, class Wanted>
double share_given(const Truth& truth, Judged judged, std::span<const uint8_t> given, const Wanted& wanted) {
  if (given.size() != std::size(truth)) return std::numeric_limits<double>::quiet_NaN();
  double total = 0;
  double hits = 0;
  for (size_t i = 0; i < given.size(); ++i) {
    if (!judged(truth[i])) continue;
    ++total;
    hits += std::ranges::count(wanted, given[i]);
  }
  return hits / total;
}

}  // namespace qeb::test
