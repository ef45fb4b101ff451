#include "render/points/resident_points.h"

#include <algorithm>

#include "base/parallel.h"
#include "core/store/packed_normal.h"

namespace qeb {
namespace {

constexpr uint32_t kMaxChunkPoints = 48'000'000;
constexpr uint32_t kUploadPointsPerFrame = 4'000'000;

// Recoloured points pass through memory this many at a time.
constexpr uint32_t kRecolourPoints = 1 << 20;

// Room for a driver's padding at the end of the largest buffer.
constexpr uint64_t kSparePoints = 1024;

gpu::Buffer upload_chunk(gpu::Device& device, std::string_view label, Points points, uint32_t first, uint32_t count,
                         const PointColourFn& colour_of) {
  if (!colour_of) return device.create_buffer(label, gpu::BufferUsage::Vertex, bytes_of(points.subspan(first, count)));

  auto buffer = device.create_buffer(label, gpu::BufferUsage::Vertex, count * sizeof(PackedPoint));
  for (uint64_t done = 0; buffer && done < count; done += kRecolourPoints) {
    const auto piece =
        coloured_points(points, first + done, std::min<uint64_t>(kRecolourPoints, count - done), colour_of);
    device.write_buffer(buffer, done * sizeof(PackedPoint), bytes_of(piece));
  }
  return buffer;
}

}  // namespace

std::vector<uint32_t> point_chunk_bounds(std::span<const LodNode> nodes, uint32_t point_count, uint32_t cap) {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  for (const LodNode& node : nodes) {
    if (node.count > 0) ranges.emplace_back(node.first, node.count);
  }
  std::ranges::sort(ranges);

  std::vector<uint32_t> bounds{0};
  for (const auto& [first, count] : ranges) {
    if (first > bounds.back() && uint64_t{first} + count - bounds.back() > cap) bounds.push_back(first);
  }
  bounds.push_back(point_count);
  return bounds;
}

uint32_t max_points_per_buffer(const gpu::Limits& limits) {
  return saturate_cast<uint32_t>(saturating_sub(limits.max_buffer_size / sizeof(PackedPoint), kSparePoints));
}

ResidentPoints ResidentPoints::upload(gpu::Device& device, std::string_view label, const PointStore& store,
                                      const PointColourFn& colour_of) {
  const Points points = points_slice(store.points);
  ResidentPoints cloud;
  cloud.upload_cursor_ = points.size();
  cloud.chunk_bounds_ =
      point_chunk_bounds(store.nodes, points.size(), std::min(max_points_per_buffer(device.limits()), kMaxChunkPoints));
  for (size_t chunk = 0; chunk + 1 < cloud.chunk_bounds_.size(); ++chunk) {
    const uint32_t first = cloud.chunk_bounds_[chunk];
    const uint32_t end = cloud.chunk_bounds_[chunk + 1];
    QEB_CHECK(first <= end && end <= points.size());
    cloud.point_chunks_.push_back(upload_chunk(device, label, points, first, end - first, colour_of));
  }
  return cloud;
}

ResidentPoints ResidentPoints::upload_gradually(gpu::Device& device, std::shared_ptr<const PointStore> store) {
  const size_t count = store->points.size();
  if (count > max_points_per_buffer(device.limits())) return upload(device, "qeb.points", *store);

  ResidentPoints cloud;
  cloud.point_chunks_ = {
      device.create_buffer("qeb.points.streaming", gpu::BufferUsage::Vertex, count * sizeof(PackedPoint))};
  cloud.chunk_bounds_.push_back(count);
  if (cloud.point_chunks_.front()) cloud.streamed_store_ = std::move(store);
  return cloud;
}

void ResidentPoints::continue_upload(gpu::Device& device) {
  if (!is_uploading()) return;
  const uint32_t count = std::min(kUploadPointsPerFrame, chunk_bounds_.back() - upload_cursor_);
  const Points points = points_slice(streamed_store_->points).subspan(upload_cursor_, count);
  device.write_buffer(point_chunks_.front(), upload_cursor_ * sizeof(PackedPoint), bytes_of(points));
  upload_cursor_ += count;
  if (upload_cursor_ == chunk_bounds_.back()) streamed_store_.reset();
}

void ResidentPoints::set_normals(gpu::Device& device, std::span<const Vec3> normals) {
  normal_chunks_.clear();
  if (normals.size() != chunk_bounds_.back()) return;
  for (size_t chunk = 0; chunk < point_chunks_.size(); ++chunk) {
    const auto of_chunk = normals.subspan(chunk_bounds_[chunk], chunk_bounds_[chunk + 1] - chunk_bounds_[chunk]);
    const auto packed = parallel_map(of_chunk.size(), [&](size_t i) { return pack_normal(of_chunk[i]); });
    auto buffer = device.create_buffer("qeb.surfel.normals", gpu::BufferUsage::Vertex, bytes_of(packed));
    if (!buffer) return normal_chunks_.clear();
    normal_chunks_.push_back(std::move(buffer));
  }
}

void ResidentPoints::add_batches(std::span<const DrawRange> ranges, std::vector<PointBatch>& batches) const {
  for (const DrawRange& range : ranges) {
    if (uint64_t{range.first} + range.count > upload_cursor_) continue;
    const size_t chunk = std::ranges::upper_bound(chunk_bounds_, range.first) - chunk_bounds_.begin() - 1;
    batches.push_back(
        {point_chunks_[chunk], at_or(normal_chunks_, chunk, {}), range.first - chunk_bounds_[chunk], range.count});
  }
}

}  // namespace qeb
