#include "core/grid/quantile.h"

#include <algorithm>

#include "base/numeric.h"

namespace qeb {

size_t quantile_rank(size_t count, float fraction) {
  return std::min(saturate_cast<size_t>(fraction * static_cast<float>(count)), count - 1);
}

float quantile(std::span<float> values, float fraction) {
  if (values.empty()) return 0;
  const auto nth = values.begin() + quantile_rank(values.size(), fraction);
  std::ranges::nth_element(values, nth, total_less);
  return *nth;
}

float weighted_quantile(std::vector<WeightedValue> values, float fraction) {
  if (values.empty()) return 0;
  std::ranges::stable_sort(values, total_less, &WeightedValue::value);
  float total = 0;
  for (const WeightedValue& entry : values) total += entry.weight;

  const float wanted = fraction * std::max(total, 1e-9f);
  float running = 0;
  for (const WeightedValue& entry : values) {
    running += entry.weight;
    if (wanted <= running) return entry.value;
  }
  return values.back().value;
}

}  // namespace qeb
