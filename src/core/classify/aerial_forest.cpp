// The forest of the aerial model. It is written by hand, not trained, and leaves out densities and intensity, which
// differ from survey to survey.

#include "core/classify/aerial.h"

namespace qeb {
namespace {

using enum AerialValue;

constexpr float kGroundMetres = 0.5f;

// Sphericities. A wide neighbourhood is surely a surface below the first and surely foliage above the second. Between
// them lie ridges, eaves and corners as well as smooth crowns, and the near neighbourhood decides.
constexpr float kSurelySurface = 0.03f;
constexpr float kSurelyFoliage = 0.3f;
constexpr float kNearSurface = 0.04f;

ForestTree leaf(uint8_t label) {
  ForestNode node{.distribution = std::vector<double>(aerial_label::Building + 1)};
  node.distribution[label] = 1;
  return {node};
}

int32_t graft(ForestTree& tree, ForestTree branch) {
  const auto root = static_cast<int32_t>(tree.size());
  for (ForestNode& node : branch) {
    node.left += root;
    node.right += root;
    tree.push_back(std::move(node));
  }
  return root;
}

ForestTree split(AerialValue value, float threshold, ForestTree up_to, ForestTree above) {
  ForestTree tree(1);
  const int32_t left = graft(tree, std::move(up_to));
  const int32_t right = graft(tree, std::move(above));
  tree[0] = {std::to_underlying(value), threshold, left, right};
  return tree;
}

// The wide sphericity is 1 - linearity - planarity. A split tests one value, so this follows that slanting border as
// a staircase over the linearities from `low` to `high`.
ForestTree by_wide_sphericity(float limit, const ForestTree& surface, const ForestTree& volume, float low = 0,
                              float high = 1) {
  constexpr float kStep = 1.0f / 64;
  const float middle = (low + high) / 2;
  if (high - low <= kStep) return split(PlanarityWide, 1 - limit - middle, volume, surface);
  return split(LinearityWide, middle, by_wide_sphericity(limit, surface, volume, low, middle),
               by_wide_sphericity(limit, surface, volume, middle, high));
}

// Every tree knows the ground; they differ in how they tell buildings from vegetation.
ForestTree tree_of(ForestTree building_or_vegetation) {
  return split(HeightAboveGround, kGroundMetres, leaf(aerial_label::Ground), std::move(building_or_vegetation));
}

RandomForest make_forest() {
  const ForestTree building = leaf(aerial_label::Building);
  const ForestTree vegetation = leaf(aerial_label::Vegetation);
  // Anisotropy is 1 - sphericity, but 0 where the points are too few to measure, as they often are in foliage.
  const ForestTree by_near_sphericity = split(Anisotropy, 1 - kNearSurface, vegetation, building);
  return {.labels = {aerial_label::Ground, aerial_label::Vegetation, aerial_label::Building},
          .trees = {tree_of(by_wide_sphericity(kSurelySurface, building, vegetation)),
                    tree_of(by_wide_sphericity(kSurelyFoliage, building, vegetation)), tree_of(by_near_sphericity)}};
}

}  // namespace

const RandomForest& aerial_forest() {
  static const RandomForest forest = make_forest();
  return forest;
}

}  // namespace qeb
