#include "render/points/pool_slots.h"

#include <algorithm>

namespace qeb {
namespace {

constexpr uint64_t kMinSlots = 64;
constexpr uint64_t kMaxSlots = 1'000'000;
constexpr size_t kMaxPendingNodes = 64;

// Keeps resident the nodes that flicker in and out of the selection.
constexpr uint64_t kFramesBeforeEviction = 61;

constexpr uint32_t kMinUploadBudget = 500'000;
constexpr float kSlowFrameMs = 22;
constexpr float kFastFrameMs = 13;

}  // namespace

PoolLayout PoolLayout::plan(std::span<const LodNode> nodes, uint64_t budget_bytes, uint64_t max_buffer_bytes) {
  PoolLayout layout{.slot_capacity = 1};
  for (const LodNode& node : nodes) layout.slot_capacity = std::max(layout.slot_capacity, node.count);
  const uint64_t affordable = std::max(budget_bytes / layout.slot_bytes(), kMinSlots);
  const uint64_t possible = max_buffer_bytes / layout.slot_bytes();
  layout.slot_count = std::clamp<uint64_t>(std::min({affordable, possible, nodes.size()}), 1, kMaxSlots);
  return layout;
}

uint32_t adapt_upload_budget(uint32_t budget, float frame_ms) {
  if (frame_ms <= 0) return kMaxUploadBudget;
  if (frame_ms > kSlowFrameMs) return std::max(budget / 2, kMinUploadBudget);
  if (frame_ms < kFastFrameMs) return std::min(budget + budget / 4, kMaxUploadBudget);
  return budget;
}

PoolSlots::PoolSlots(size_t node_count, uint32_t slot_count) : slot_count_(slot_count), node_slot_(node_count) {}

std::optional<uint32_t> PoolSlots::admit(uint32_t node, uint32_t generation) {
  if (generation != generation_) return std::nullopt;
  std::erase(pending_nodes_, node);
  auto& slot = at(node_slot_, node);
  if (!slot) slot = claim_slot();
  if (slot) slots_[*slot] = {node, generation, frame_};
  return slot;
}

std::optional<uint32_t> PoolSlots::claim_slot() {
  if (slots_.size() < slot_count_) {
    slots_.emplace_back();
    return slots_.size() - 1;
  }
  const auto oldest = std::ranges::min_element(slots_, {}, &Slot::last_used);
  if (frame_ - oldest->last_used < kFramesBeforeEviction) return std::nullopt;
  node_slot_[oldest->node].reset();
  return oldest - slots_.begin();
}

PoolDemand PoolSlots::want(std::span<const DrawRange> wanted) {
  PoolDemand demand;
  std::vector<DrawRange> outdated;
  size_t resident = 0;
  for (const DrawRange& range : wanted) {
    const auto slot = at(node_slot_, range.node);
    if (slot) slots_[*slot].last_used = frame_;
    resident += slot.has_value();
    const bool current = slot && slots_[*slot].generation == generation_;
    if (current || (slot && !hide_stale_)) demand.draws.push_back({*slot, range.count});
    if (!current) outdated.push_back(range);
  }
  demand.missing = wanted.size() - demand.draws.size();

  // When the wanted nodes hold every slot, reading further ones would be in vain.
  if (resident == slot_count_) std::erase_if(outdated, [&](const DrawRange& range) { return !node_slot_[range.node]; });
  demand.settled = outdated.empty();
  for (const DrawRange& range : outdated) {
    if (begin_request(range.node)) demand.requests.push_back(range);
  }
  return demand;
}

bool PoolSlots::begin_request(uint32_t node) {
  if (pending_nodes_.size() >= kMaxPendingNodes || std::ranges::count(pending_nodes_, node) > 0) return false;
  pending_nodes_.push_back(node);
  return true;
}

void PoolSlots::begin_generation(bool hide_stale) {
  ++generation_;
  hide_stale_ = hide_stale;
  pending_nodes_.clear();
}

}  // namespace qeb
