#pragma once

#include <memory>

#include "base/channel.h"
#include "gpu/device.h"
#include "render/points/point_batch.h"
#include "render/points/point_colours.h"
#include "render/points/pool_slots.h"

namespace qeb {

struct PoolRequest {
  DrawRange range;
  uint32_t generation;
  std::shared_ptr<const PointColourFn> colour_of;
};

struct PoolReply {
  uint32_t node;
  uint32_t generation;
  LargeVector<PackedPoint> points;
};

// What the pool has of the nodes that a frame wants.
struct PoolUpdate {
  std::vector<PointBatch> batches;
  size_t missing = 0;
  bool settled = true;  // Waiting would not change the picture.
};

// Shows a cloud too large for the GPU by streaming the wanted nodes into a fixed buffer. The thread "qeb-pool-reader"
// reads and colours them; it ends by itself once the pool is gone.
class PointPool {
 public:
  static PointPool start(gpu::Device& device, const std::shared_ptr<const PointStore>& store, uint64_t budget_bytes);

  void set_colours(PointColourFn colour_of, bool hide_stale);

  // Uploads nodes that have been read, as many as the frame time allows, and asks for those still lacking. Never waits.
  PoolUpdate update(gpu::Device& device, std::span<const DrawRange> wanted, float frame_ms);

 private:
  PointPool(PoolLayout layout, size_t node_count, gpu::Buffer buffer, Sender<PoolRequest> requests,
            Receiver<PoolReply> replies);

  void upload_replies(gpu::Device& device);

  PoolLayout layout_;
  PoolSlots slots_;
  gpu::Buffer buffer_;
  Sender<PoolRequest> requests_;
  Receiver<PoolReply> replies_;
  std::shared_ptr<const PointColourFn> colour_of_ = std::make_shared<PointColourFn>();
  uint32_t upload_budget_ = kMaxUploadBudget;
};

}  // namespace qeb
