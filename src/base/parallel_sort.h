#pragma once

#include <tbb/parallel_sort.h>

#include <functional>
#include <ranges>

namespace qeb {

// Unstable, so `less` must break every tie (by element index, say) for the order to repeat.
template <std::ranges::random_access_range Range, class Less = std::less<>>
void parallel_sort(Range&& values, const Less& less = {}) {
  tbb::parallel_sort(std::ranges::begin(values), std::ranges::end(values), less);
}

}  // namespace qeb
