#include "core/classify/random_forest.h"

#include <absl/container/inlined_vector.h>

#include <algorithm>
#include <numeric>

#include "base/numeric.h"
#include "base/text.h"

namespace qeb {
namespace {

using Words = std::vector<std::string_view>;

class ForestText {
 public:
  explicit ForestText(std::string_view text) : rest_(text) {}

  // The words of the next line that is neither blank nor a comment; none at the end.
  std::optional<Words> next_line() {
    while (!rest_.empty()) {
      ++line_number_;
      const std::string_view line = trim(take_line(rest_));
      if (!line.empty() && !line.starts_with('#')) return split_whitespace(line);
    }
    return std::nullopt;
  }

  template <class... Args>
  std::unexpected<Error> failure(fmt::format_string<Args...> format, Args&&... args) const {
    return fail("line {} of the forest: {}", line_number_, fmt::format(format, std::forward<Args>(args)...));
  }

 private:
  std::string_view rest_;
  size_t line_number_ = 0;
};

template <class T>
std::optional<T> number_at(const Words& words, size_t place) {
  return place < words.size() ? parse_number<T>(words[place]) : std::nullopt;
}

Result<ForestNode> read_node(const ForestText& text, const Words& words, int32_t index, int32_t node_count,
                             size_t value_count, size_t label_count) {
  if (words.front() == "split" && words.size() == 5) {
    const auto feature = number_at<int32_t>(words, 1);
    const auto threshold = number_at<float>(words, 2);
    const auto left = number_at<int32_t>(words, 3);
    const auto right = number_at<int32_t>(words, 4);
    const auto is_child = [&](std::optional<int32_t> child) { return child > index && child < node_count; };
    if (!feature || *feature < 0 || static_cast<size_t>(*feature) >= value_count)
      return text.failure("a split tests one of {} values", value_count);
    if (!threshold || !std::isfinite(*threshold)) return text.failure("a threshold is a finite number");
    if (!is_child(left) || !is_child(right)) return text.failure("the children of node {} are not in its tree", index);
    return ForestNode{*feature, *threshold, *left, *right};
  }
  if (words.front() == "leaf" && words.size() == label_count + 1) {
    ForestNode leaf;
    for (size_t place = 1; place < words.size(); ++place) {
      const auto weight = number_at<double>(words, place);
      if (!weight || !std::isfinite(*weight) || *weight < 0) return text.failure("a weight is a number of at least 0");
      leaf.distribution.push_back(*weight);
    }
    return leaf;
  }
  return text.failure("a node is a split of four numbers or a leaf of {} weights", label_count);
}

}  // namespace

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

Result<RandomForest> read_forest(std::string_view content, size_t value_count) {
  ForestText text(content);
  RandomForest forest;
  auto words = text.next_line();
  if (!words || words->front() != "labels" || words->size() < 2) return text.failure("the labels come first");
  for (size_t place = 1; place < words->size(); ++place) {
    const auto label = number_at<uint32_t>(*words, place);
    if (!label) return text.failure("{} is not a label", words->at(place));
    forest.labels.push_back(*label);
  }
  while ((words = text.next_line())) {
    const auto node_count = number_at<int32_t>(*words, 1);
    if (words->front() != "tree" || words->size() != 2 || node_count < 1)
      return text.failure("a tree and its node count were expected");
    ForestTree& tree = forest.trees.emplace_back();
    for (int32_t index = 0; index < *node_count; ++index) {
      words = text.next_line();
      if (!words) return text.failure("the forest ends inside a tree");
      tree.push_back(QEB_TRY(read_node(text, *words, index, *node_count, value_count, forest.labels.size())));
    }
  }
  if (forest.trees.empty()) return fail("the forest has no trees");
  return forest;
}

}  // namespace qeb
