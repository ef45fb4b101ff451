#include "core/colour/field_range.h"

namespace qeb {

FieldScale measure_field(const ValueColumn& column) {
  if (auto labels = attribute_looks_like_labels(column, column.size()))
    return {labels->front(), labels->back(), labels};

  constexpr size_t kSamples = 1 << 21;
  const auto values = column.slice();
  std::vector<float> samples;
  for (size_t i = 0; i < values.size(); i += std::max<size_t>(1, values.size() / kSamples)) {
    if (std::isfinite(values[i])) samples.push_back(values[i]);
  }
  if (samples.empty()) return {};

  const auto percentile = [&](float share) {
    const auto nth = samples.begin() + static_cast<ptrdiff_t>(static_cast<float>(samples.size() - 1) * share);
    std::ranges::nth_element(samples, nth);
    return *nth;
  };
  const FieldScale bulk{percentile(0.02f), percentile(0.98f)};
  return bulk.hi - bulk.lo < 1e-6f ? FieldScale{percentile(0), percentile(1)} : bulk;
}

}  // namespace qeb
