#include "core/classify/random_forest.h"

#include <absl/container/inlined_vector.h>

#include <algorithm>
#include <numeric>

#include "base/numeric.h"

namespace qeb {

uint32_t rf_predict(const RandomForest& forest, std::span<const float> values) {
  absl::InlinedVector<double, 8> sums(forest.labels.size());
  for (const ForestTree& tree : forest.trees) {
    const ForestNode* node = &at(tree, 0);
    while (node->feature >= 0)
      node = &at(tree, at(values, node->feature) <= node->threshold ? node->left : node->right);
    const double total = std::max(std::reduce(node->distribution.begin(), node->distribution.end()), 1e-9);
    for (size_t slot = 0; slot < sums.size(); ++slot) sums[slot] += at(node->distribution, slot) / total;
  }
  return at(forest.labels, std::ranges::max_element(sums) - sums.begin());
}

}  // namespace qeb
