#pragma once

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <functional>
#include <ranges>

namespace qeb {

// Unstable, so `less` must break every tie (by element index, say) for the order to repeat.
template <std::ranges::random_access_range Range, class Less = std::less<>>
void parallel_sort(Range&& values, const Less& less = {}) {
#ifdef __SANITIZE_THREAD__
  // That sanitizer cannot follow oneTBB's hand-overs between threads, and with ties broken any sort gives this order.
  std::sort(std::ranges::begin(values), std::ranges::end(values), less);
#else
  tbb::parallel_sort(std::ranges::begin(values), std::ranges::end(values), less);
#endif
}

}  // namespace qeb
