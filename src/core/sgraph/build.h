#pragma once

#include "base/progress.h"
#include "core/primitives/decomposition.h"
#include "core/sgraph/scene_graph.h"

namespace qeb {

// Lengths are in metres.
struct SgraphSettings {
  float cell = 0;               // Of the plan; 0 takes it from the decomposition.
  float max_opening = 1.5f;     // Spaces that meet along more than this are one.
  float min_opening = 0.35f;    // Along less than this, they have no opening.
  float seed_clearance = 0.6f;  // A space needs a place this far from every wall.
  float min_area = 1;
  float min_bounded = 0.5f;  // The share of its boundary that a space without a ceiling needs in walls.
  bool build_spaces = true;
};

// `points` are those that were decomposed; otherwise the graph is empty. `classes` count if every point has one.
// A cancelled build returns as much as it has.
SceneGraph build_sgraph(const PrimDecomposition& decomposition, Positions points, std::span<const uint8_t> classes,
                        size_t class_count, const SgraphSettings& settings, Progress& progress);

}  // namespace qeb
