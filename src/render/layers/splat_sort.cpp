#include "render/layers/splat_sort.h"

#include "base/parallel.h"
#include "base/radix_sort.h"
#include "os/thread.h"

namespace qeb {
namespace {

constexpr float kResortMoveOfRadius = 0.02f;
constexpr float kResortTurnCosine = 0.9997f;  // About 1.4 degrees.

void splat_sort_thread(std::span<const Vec3> positions, Receiver<SortRequest>& requests,
                       const Sender<SplatOrder>& orders) {
  while (const auto request = requests.receive()) {
    if (!orders.send(splat_depth_order(positions, *request))) return;
  }
}

}  // namespace

SplatOrder splat_depth_order(std::span<const Vec3> positions, const SortRequest& view) {
  auto keyed = parallel_map(positions.size(), [&](size_t i) {
    return uint64_t{total_order_key(-glm::dot(positions[i] - view.eye, view.direction))} << 32 | i;
  });
  radix_sort(keyed, kMaxU32, [](uint64_t entry) { return entry >> 32; });
  return parallel_map(keyed.size(), [&](size_t i) { return static_cast<uint32_t>(keyed[i]); });
}

SplatSorter SplatSorter::start(std::vector<Vec3> positions, const Bounds& bounds) {
  const auto shared = std::make_shared<const std::vector<Vec3>>(std::move(positions));
  auto [request_sender, request_receiver] = make_channel<SortRequest>();
  auto [order_sender, order_receiver] = make_channel<SplatOrder>();
  auto thread = os::spawn_thread(
      "qeb-splat-sort", [shared, requests = std::move(request_receiver), orders = std::move(order_sender)]() mutable {
        splat_sort_thread(*shared, requests, orders);
      });
  if (!thread) panic("spawn splat sort thread");
  thread->detach();

  const float radius = bounds.empty() ? 1 : std::fmax(bounds.diagonal() / 2, 1.0f);
  return {shared, radius, std::move(request_sender), std::move(order_receiver)};
}

SplatSorter::SplatSorter(Positions positions, float radius, Sender<SortRequest> requests, Receiver<SplatOrder> orders)
    : positions_(std::move(positions)),
      splat_radius_(radius),
      requests_(std::move(requests)),
      orders_(std::move(orders)) {}

std::optional<SplatOrder> SplatSorter::exchange(const SortRequest& view) {
  auto order = orders_.try_receive();
  if (order) sort_in_flight_ = false;
  if (!sort_in_flight_ && is_due(view) && requests_.send(view)) {
    sort_in_flight_ = true;
    last_request_ = view;
  }
  return order;
}

SplatOrder SplatSorter::sort_now(const SortRequest& view) {
  last_request_.reset();
  return splat_depth_order(*positions_, view);
}

bool SplatSorter::is_due(const SortRequest& view) const {
  if (!last_request_) return true;
  const bool moved = glm::distance(view.eye, last_request_->eye) > kResortMoveOfRadius * splat_radius_;
  const bool turned = view.direction != last_request_->direction &&
                      glm::dot(view.direction, last_request_->direction) < kResortTurnCosine;
  return moved || turned;
}

}  // namespace qeb
