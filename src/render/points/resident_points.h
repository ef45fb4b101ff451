#pragma once

#include <memory>
#include <span>
#include <vector>

#include "gpu/device.h"
#include "render/points/lod_selection.h"
#include "render/points/point_batch.h"
#include "render/points/point_colours.h"

namespace qeb {

// Where to cut a store's points into chunks of at most `cap` points, from 0 to `point_count`. Cuts fall on the starts
// of nodes, so that each node is drawn from one buffer; a node larger than `cap` makes a larger chunk.
std::vector<uint32_t> point_chunk_bounds(std::span<const LodNode> nodes, uint32_t point_count, uint32_t cap);

uint32_t max_points_per_buffer(const gpu::Limits& limits);

// A cloud that is held whole on the GPU.
class ResidentPoints {
 public:
  ResidentPoints() = default;

  static ResidentPoints upload(gpu::Device& device, std::string_view label, const PointStore& store,
                               const PointColourFn& colour_of = {});

  // Spreads the upload over calls of `continue_upload` if the cloud fits one buffer.
  static ResidentPoints upload_gradually(gpu::Device& device, std::shared_ptr<const PointStore> store);

  void continue_upload(gpu::Device& device);
  bool is_uploading() const { return streamed_store_ != nullptr; }

  // Any other count than one normal per point leaves the cloud without normals.
  void set_normals(gpu::Device& device, std::span<const Vec3> normals);
  bool has_normals() const { return !normal_chunks_.empty(); }

  // Leaves out the ranges that have not wholly arrived.
  void add_batches(std::span<const DrawRange> ranges, std::vector<PointBatch>& batches) const;

 private:
  std::vector<gpu::Buffer> point_chunks_;
  std::vector<gpu::Buffer> normal_chunks_;
  std::vector<uint32_t> chunk_bounds_{0};
  std::shared_ptr<const PointStore> streamed_store_;  // While its points are on their way.
  uint32_t upload_cursor_ = 0;                        // The points before it are on the GPU.
};

}  // namespace qeb
