#include "render/points/point_pool.h"

#include "os/thread.h"

namespace qeb {
namespace {

void pool_reader_thread(const PointStore& store, Receiver<PoolRequest>& requests, const Sender<PoolReply>& replies) {
  const Points points = points_slice(store.points);
  while (const auto request = requests.receive()) {
    const auto [node, first, count] = request->range;
    if (uint64_t{first} + count > points.size()) continue;
    if (!replies.send({node, request->generation, coloured_points(points, first, count, *request->colour_of)})) return;
  }
}

}  // namespace

PointPool PointPool::start(gpu::Device& device, const std::shared_ptr<const PointStore>& store, uint64_t budget_bytes) {
  const auto layout = PoolLayout::plan(store->nodes, budget_bytes, device.limits().max_buffer_size);
  auto buffer =
      device.create_buffer("qeb.points.pool", gpu::BufferUsage::Vertex, layout.slot_bytes() * layout.slot_count);

  auto [request_sender, request_receiver] = make_channel<PoolRequest>();
  auto [reply_sender, reply_receiver] = make_channel<PoolReply>();
  auto reader = os::spawn_thread(
      "qeb-pool-reader", [store, requests = std::move(request_receiver), replies = std::move(reply_sender)]() mutable {
        pool_reader_thread(*store, requests, replies);
      });
  if (!reader) panic("spawn pool reader");
  reader->detach();
  return {layout, store->nodes.size(), std::move(buffer), std::move(request_sender), std::move(reply_receiver)};
}

PointPool::PointPool(PoolLayout layout, size_t node_count, gpu::Buffer buffer, Sender<PoolRequest> requests,
                     Receiver<PoolReply> replies)
    : layout_(layout),
      slots_(node_count, layout.slot_count),
      buffer_(std::move(buffer)),
      requests_(std::move(requests)),
      replies_(std::move(replies)) {}

void PointPool::set_colours(PointColourFn colour_of, bool hide_stale) {
  colour_of_ = std::make_shared<PointColourFn>(std::move(colour_of));
  slots_.begin_generation(hide_stale);
}

PoolUpdate PointPool::update(gpu::Device& device, std::span<const DrawRange> wanted, float frame_ms) {
  if (!buffer_) return {.missing = wanted.size()};
  upload_budget_ = adapt_upload_budget(upload_budget_, frame_ms);
  slots_.begin_frame();
  upload_replies(device);

  const PoolDemand demand = slots_.want(wanted);
  for (const DrawRange& range : demand.requests) requests_.send({range, slots_.generation(), colour_of_});
  PoolUpdate update{.missing = demand.missing, .settled = demand.settled};
  for (const auto [slot, count] : demand.draws) {
    update.batches.push_back({.points = buffer_, .first = uint64_t{slot} * layout_.slot_capacity, .count = count});
  }
  return update;
}

void PointPool::upload_replies(gpu::Device& device) {
  for (uint64_t uploaded = 0; uploaded < upload_budget_;) {
    const auto reply = replies_.try_receive();
    if (!reply) return;
    const auto slot = slots_.admit(reply->node, reply->generation);
    if (!slot) continue;
    device.write_buffer(buffer_, *slot * layout_.slot_bytes(), bytes_of(reply->points));
    uploaded += reply->points.size();
  }
}

}  // namespace qeb
