#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <numeric>

namespace qeb {

// Stable sort of a vector by `key_of(element)`, an unsigned integer of at most `max_key`. It runs on the calling thread
// and takes one pass per 11 bits of `max_key`.
template <class Vector, class KeyOf>
void radix_sort(Vector& values, uint64_t max_key, KeyOf key_of) {
  constexpr int kDigitBits = 11;
  constexpr uint64_t kDigitMask = (1 << kDigitBits) - 1;

  Vector sorted(values.size());
  for (int shift = 0; shift < static_cast<int>(std::bit_width(max_key)); shift += kDigitBits) {
    std::array<size_t, kDigitMask + 1> next{};
    for (const auto& value : values) ++next[key_of(value) >> shift & kDigitMask];
    std::exclusive_scan(next.begin(), next.end(), next.begin(), size_t{0});
    for (const auto& value : values) sorted[next[key_of(value) >> shift & kDigitMask]++] = value;
    values.swap(sorted);
  }
}

}  // namespace qeb
