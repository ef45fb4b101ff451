#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qeb {

// A split, or with a negative `feature` a leaf.
struct ForestNode {
  int32_t feature = -1;
  float threshold = 0;
  int32_t left = 0;  // Taken by values up to the threshold.
  int32_t right = 0;
  std::vector<double> distribution;  // Of a leaf: a weight for every label of the forest.
};

// Node 0 is the root.
using ForestTree = std::vector<ForestNode>;

struct RandomForest {
  std::vector<uint32_t> labels;
  std::vector<ForestTree> trees;
};

// The label with the most weight, each tree giving out a total of 1; the first wins a tie.
uint32_t rf_predict(const RandomForest& forest, std::span<const float> values);

// A forest in its text form, which tests `value_count` values. Lines are "labels" and the labels, then for every tree
// "tree" and its node count and a line per node: "split", the value's place, the threshold and the two children, or
// "leaf" and a weight per label. A child comes after its parent, so every walk ends. Blank lines and those starting
// with "#" are left out.
Result<RandomForest> read_forest(std::string_view text, size_t value_count);

}  // namespace qeb
