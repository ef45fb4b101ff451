#pragma once

#include <span>
#include <vector>

namespace qeb {

// The place of the quantile `fraction` in a sorted list of `count` values; `count` is at least 1.
size_t quantile_rank(size_t count, float fraction);

// The value at `fraction` of the sorted list, without interpolation; 0 for no values. Reorders `values`.
float quantile(std::span<float> values, float fraction);

inline float quantile_of_copy(std::span<const float> values, float fraction) {
  std::vector<float> scratch(values.begin(), values.end());
  return quantile(scratch, fraction);
}

struct WeightedValue {
  float value;
  float weight;
};

// The smallest value at which the running weight reaches `fraction` of the total; 0 for no values.
float weighted_quantile(std::vector<WeightedValue> values, float fraction);

}  // namespace qeb
