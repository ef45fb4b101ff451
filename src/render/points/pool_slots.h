#pragma once

#include <optional>
#include <span>
#include <vector>

#include "render/points/lod_selection.h"

namespace qeb {

// The point pool is one buffer of equal slots. Any node fits any slot, so eviction needs no compaction.
struct PoolLayout {
  uint32_t slot_capacity;  // In points.
  uint32_t slot_count;

  // At least 64 slots even beyond the budget, but only as many as one buffer can hold.
  static PoolLayout plan(std::span<const LodNode> nodes, uint64_t budget_bytes, uint64_t max_buffer_bytes);

  uint64_t slot_bytes() const { return slot_capacity * sizeof(PackedPoint); }
};

// The points to upload in the next frame: fewer after slow frames, more after fast ones.
inline constexpr uint32_t kMaxUploadBudget = 4'000'000;
uint32_t adapt_upload_budget(uint32_t budget, float frame_ms);

struct SlotDraw {
  uint32_t slot;
  uint32_t count;

  bool operator==(const SlotDraw&) const = default;
};

// What the pool can do about the nodes that a frame wants.
struct PoolDemand {
  std::vector<SlotDraw> draws;
  std::vector<DrawRange> requests;  // To be read now.
  size_t missing = 0;               // Wanted but not drawn.
  bool settled = true;              // Waiting would not change the picture.
};

// Which node lies in which slot of the point pool, and in which generation of colours.
class PoolSlots {
 public:
  PoolSlots(size_t node_count, uint32_t slot_count);

  void begin_frame() { ++frame_; }

  // The slot for a node that has been read. None if its colours are out of date or every slot was wanted lately.
  std::optional<uint32_t> admit(uint32_t node, uint32_t generation);

  // Keeps the wanted nodes resident and marks the requests as pending.
  PoolDemand want(std::span<const DrawRange> wanted);

  // Makes every resident node stale. Until it is read again it is drawn in its old colours, or not at all.
  void begin_generation(bool hide_stale);
  uint32_t generation() const { return generation_; }

 private:
  struct Slot {
    uint32_t node;
    uint32_t generation;
    uint64_t last_used;  // A frame number.
  };

  std::optional<uint32_t> claim_slot();
  bool begin_request(uint32_t node);

  uint32_t slot_count_;
  std::vector<Slot> slots_;  // Those that have been used.
  std::vector<std::optional<uint32_t>> node_slot_;
  std::vector<uint32_t> pending_nodes_;
  uint64_t frame_ = 0;
  uint32_t generation_ = 0;
  bool hide_stale_ = false;
};

}  // namespace qeb
