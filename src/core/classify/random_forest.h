#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

}  // namespace qeb
