#pragma once

#include <glm/mat4x4.hpp>

#include <span>
#include <vector>

#include "core/store/point_store.h"

namespace qeb {

// The points of one selected octree node; never empty.
struct DrawRange {
  uint32_t node;
  uint32_t first;
  uint32_t count;

  bool operator==(const DrawRange&) const = default;
};

struct LodStats {
  uint64_t frontier = 0;    // Nodes that were not refined, leaves included.
  uint64_t coarse = 0;      // Those of them that have children.
  uint32_t depth = 0;       // The deepest level reached.
  bool budget_hit = false;  // A refinement was refused for the budget.

  void add(const LodStats& other);
  bool operator==(const LodStats&) const = default;
};

// The camera in the cloud's own frame.
struct LodView {
  Mat4 view_proj;
  Vec3 eye;
  float proj_factor;
};

struct LodRules {
  uint64_t point_budget;
  float split_px;
  bool sticky;         // Favours last frame's choice and widens the view, so that detail does not flicker.
  bool frontier_only;  // Leaves out the representatives of refined nodes.
};

struct LodSelection {
  std::vector<DrawRange> ranges;
  uint64_t point_total = 0;
  LodStats stats;
  std::vector<uint32_t> refined;  // Sorted; the hysteresis state for the next selection.
};

// The nodes in view, refined from the root, largest on screen first, while they are large and the budget lasts.
// The root is selected whatever the budget.
LodSelection select_lod_nodes(std::span<const LodNode> nodes, const LodView& view, const LodRules& rules,
                              std::span<const uint32_t> previously_refined);

}  // namespace qeb
