#include "render/points/lod_selection.h"

#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <queue>

namespace qeb {
namespace {

// The hysteresis: every sphere counts as larger at the edge of the view, and a node that was refined last time comes
// earlier and stays refined down to a smaller size.
constexpr float kStickyRadiusFactor = 1.12f;
constexpr float kStickyPriorityFactor = 1.35f;
constexpr float kStickySplitFactor = 0.8f;

// The clip planes of a view-projection matrix (Gribb and Hartmann 2001), facing inwards.
class Frustum {
 public:
  explicit Frustum(const Mat4& view_proj) {
    const Mat4 rows = glm::transpose(view_proj);
    planes_ = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1], rows[3] - rows[1], rows[2], rows[3] - rows[2]};
    for (Vec4& plane : planes_) {
      if (const float length = glm::length(Vec3(plane)); length > 0) plane /= length;
    }
  }

  bool touches(Vec3 centre, float radius) const {
    return std::ranges::all_of(planes_, [&](Vec4 plane) { return glm::dot(Vec3(plane), centre) + plane.w >= -radius; });
  }

 private:
  std::array<Vec4, 6> planes_;
};

struct Candidate {
  float priority;
  uint32_t node;
  uint32_t level;
  bool wants_refining;

  bool operator<(const Candidate& other) const {
    return std::pair(total_order_key(priority), other.node) < std::pair(total_order_key(other.priority), node);
  }
};

class Selector {
 public:
  Selector(std::span<const LodNode> nodes, const LodView& view, const LodRules& rules,
           std::span<const uint32_t> previously_refined)
      : nodes_(nodes), view_(view), frustum_(view.view_proj), rules_(rules), previously_refined_(previously_refined) {}

  LodSelection run() && {
    if (!nodes_.empty() && in_view(nodes_.front())) select(0, 0);
    while (!queue_.empty()) {
      const Candidate candidate = queue_.top();
      queue_.pop();
      visit(candidate);
    }
    std::ranges::sort(selection_.refined);
    if (rules_.frontier_only) drop_refined_ranges();
    return std::move(selection_);
  }

 private:
  bool in_view(const LodNode& node) const {
    return frustum_.touches(node.centre, node.radius * (rules_.sticky ? kStickyRadiusFactor : 1));
  }

  void select(uint32_t index, uint32_t level) {
    const LodNode& node = nodes_[index];
    if (node.count > 0) selection_.ranges.push_back({index, node.first, node.count});
    selection_.point_total += node.count;

    const float size_px = node.radius * view_.proj_factor / std::fmax(glm::distance(node.centre, view_.eye), 0.001f);
    const bool sticks = rules_.sticky && std::ranges::binary_search(previously_refined_, index);
    const float split_px = rules_.split_px * (sticks ? kStickySplitFactor : 1);
    queue_.push({size_px * (sticks ? kStickyPriorityFactor : 1), index, level, !(size_px <= split_px)});
  }

  void visit(const Candidate& candidate) {
    auto& stats = selection_.stats;
    stats.depth = std::max(stats.depth, candidate.level);
    const bool has_children = !nodes_[candidate.node].is_leaf();
    if (has_children && candidate.wants_refining) {
      if (try_refine(candidate)) return;
      stats.budget_hit = true;
    }
    stats.frontier += 1;
    stats.coarse += has_children;
  }

  // Selects all the children in view, or none if their points exceed the budget.
  bool try_refine(const Candidate& parent) {
    std::array<uint32_t, 8> visible;
    size_t visible_count = 0;
    uint64_t points = 0;
    for (const int32_t child : nodes_[parent.node].children) {
      if (child < 0 || !in_view(at(nodes_, child))) continue;
      visible[visible_count++] = child;
      points += nodes_[child].count;
    }
    if (selection_.point_total + points > rules_.point_budget) return false;

    selection_.refined.push_back(parent.node);
    for (const uint32_t child : std::span(visible).first(visible_count)) select(child, parent.level + 1);
    return true;
  }

  void drop_refined_ranges() {
    std::erase_if(selection_.ranges,
                  [&](const DrawRange& range) { return std::ranges::binary_search(selection_.refined, range.node); });
    selection_.point_total = 0;
    for (const DrawRange& range : selection_.ranges) selection_.point_total += range.count;
  }

  std::span<const LodNode> nodes_;
  const LodView& view_;
  Frustum frustum_;
  const LodRules& rules_;
  std::span<const uint32_t> previously_refined_;
  std::priority_queue<Candidate> queue_;
  LodSelection selection_;
};

}  // namespace

void LodStats::add(const LodStats& other) {
  frontier += other.frontier;
  coarse += other.coarse;
  depth = std::max(depth, other.depth);
  budget_hit |= other.budget_hit;
}

LodSelection select_lod_nodes(std::span<const LodNode> nodes, const LodView& view, const LodRules& rules,
                              std::span<const uint32_t> previously_refined) {
  return Selector(nodes, view, rules, previously_refined).run();
}

}  // namespace qeb
