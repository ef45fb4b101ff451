#include "core/store/column.h"

namespace qeb {

const AttributeColumn* find_attribute(std::span<const AttributeColumn> attributes, std::string_view name) {
  const auto found = std::ranges::find(attributes, name, &AttributeColumn::name);
  return found == attributes.end() ? nullptr : &*found;
}

std::optional<std::vector<float>> attribute_looks_like_labels(const ValueColumn& column, size_t point_count) {
  constexpr size_t kSamples = 1 << 21;
  constexpr size_t kMaxLabels = 24;
  constexpr float kWholeNumberTolerance = 1e-4f;

  const auto values = column.slice();
  const size_t stride = std::max<size_t>(1, point_count / kSamples);
  std::vector<float> labels;
  for (size_t i = 0; i < std::min(point_count, values.size()); i += stride) {
    const float rounded = std::round(values[i]);
    if (!(std::abs(values[i] - rounded) <= kWholeNumberTolerance)) return std::nullopt;
    if (std::ranges::find(labels, rounded) != labels.end()) continue;
    if (labels.size() == kMaxLabels) return std::nullopt;
    labels.push_back(rounded);
  }
  if (labels.size() < 2) return std::nullopt;
  std::ranges::sort(labels, total_less);
  return labels;
}

}  // namespace qeb
