// The forest of the aerial model. It is written by hand, not trained, and leaves out densities and intensity, which
// differ from survey to survey.

#include "core/classify/aerial.h"

namespace qeb {
namespace {

using enum AerialValue;

constexpr float kGroundMetres = 0.5f;

// A wide neighbourhood with a smaller sphericity is a surface.
constexpr float kSurfaceSphericity = 0.05f;

// The weights of ground, vegetation and building.
ForestTree leaf(double ground, double vegetation, double building) {
  return {{.distribution = {ground, vegetation, building}}};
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

ForestTree above_ground(ForestTree raised) {
  return split(HeightAboveGround, kGroundMetres, leaf(1, 0, 0), std::move(raised));
}

}  // namespace

const RandomForest& aerial_forest() {
  static const RandomForest forest{
      .labels = {aerial_label::Ground, aerial_label::Vegetation, aerial_label::Building},
      .trees = {above_ground(by_wide_sphericity(kSurfaceSphericity, leaf(0, 0, 1), leaf(0, 1, 0)))}};
  return forest;
}

}  // namespace qeb
